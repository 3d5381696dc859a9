#!/usr/bin/env python3
"""Writes the headless assets of the player ship's scene into Data/: the shader library, the ship
and room models and prefabs, sockets, placeholders, lifts, boxes, passengers, the hyper tube,
the ship icon, small TGA textures and the name movie. The room prefab names come from the room
catalogue (RoomTypeTable.cpp), the ship prefab names from ShipModelTable.cpp. Run from the
repository root; it overwrites what it writes and nothing else."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from asset_files import DATA, tga, write  # noqa: E402

ROOT = os.getcwd()
SHIPS_SRC = os.path.join(ROOT, "Source/FarlaneEnginePlugin/simulation/ships")



# ---- kinds of the room catalogue ----
KINDS = ["Cargo", "Canteen", "Cabin", "CabinForFour", "ToiletRoom", "Fitness", "ScienceLab", "Medic", "Cockpit",
         "CockpitSmall", "SmallEngine", "TorpedoBay", "Turret", "TV", "Bathroom", "AmmunitionSmall", "Arcade",
         "Cannon", "HackingRoom", "Party", "Kitchen", "RobobayClean", "RobobayRepair", "PassengerCabin",
         "ShieldRoom", "FirstAid", "PassengerBay"]
table = open(os.path.join(SHIPS_SRC, "RoomTypeTable.cpp")).read()
rooms = {}  # stem -> kind name
for kind, stem in re.findall(r'\.mKind = Room::(\w+),.*?\.mPrefab = "(\w+)"', table):
    rooms[stem] = kind
for kind, stem in re.findall(r'\{Room::(\w+), (?:VariantA|VariantB|Final), "(\w+)"', table):
    rooms[stem] = kind
ship_stems = sorted(set(re.findall(r'"(ship_\w+)"', open(os.path.join(SHIPS_SRC, "ShipModelTable.cpp")).read())))

# ---- shaders, textures, the name movie ----
write("Shaders/quill_basic.ShaderLib", """# The game's basic shader library: the effects the ship and its rooms are drawn with.
vshaderlib 1
effect ship_hull
  pass hull ps=Color
effect room
  pass room ps=diffMultiply,lightmapMultiply
effect room_junk
  pass room_junk ps=diffMultiply,lightmapMultiply
effect plain
  pass plain
effect StarBackground
  pass stars
""")
for name, colour in [("spaceship/hull", (200, 200, 200, 255)), ("spaceship/hull_lm", (128, 128, 128, 255)),
                     ("rooms/room", (180, 190, 200, 255)), ("rooms/room_lm", (90, 90, 90, 255)),
                     ("props/crate", (60, 120, 160, 255))]:
    write("textures/" + name + ".tga", tga(2, 2, colour), binary=True)
write("textures/spaceship/shipname.swf", "# The movie that paints the ship's name: _root.shipname.SetName(name).\n")

# ---- models ----
write("models/spaceships/hull_part.model", """# A part of a hull: three painted surfaces and a plain one.
vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=primary base=textures/spaceship/hull.tga lightmap=textures/spaceship/hull_lm.tga effect=ship_hull
surface name=secondary base=textures/spaceship/hull.tga lightmap=textures/spaceship/hull_lm.tga effect=ship_hull
surface name=detail base=textures/spaceship/hull.tga lightmap=textures/spaceship/hull_lm.tga effect=ship_hull
surface name=glass base=textures/spaceship/hull.tga effect=plain
""")
write("models/spaceships/plain_part.model", """vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=part base=textures/spaceship/hull.tga effect=plain
""")
write("models/rooms/room.model", """# A room: its shell and the junk that dirt and damage leave.
vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=shell base=textures/rooms/room.tga lightmap=textures/rooms/room_lm.tga effect=room
surface name=junk base=textures/rooms/room.tga lightmap=textures/rooms/room_lm.tga effect=room_junk
""")
# models/props/prop.model carries the figures' activity sequences: character_assets.py writes it.
write("models/characters/passenger.model", """# A passenger figure with its skeleton and the sequences it plays.
vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=body base=textures/props/crate.tga effect=plain
bone root
bone spine parent=root
bone head parent=spine
bone hand_r parent=spine
sequence idle length=2.0
sequence walk length=1.0
event walk time=0.25 name=footstep
event walk time=0.75 name=footstep
sequence sit length=3.0
""")
write("models/characters/robot.model", """# A bay robot: its body and the sequences its animation set plays.
vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=body base=textures/props/crate.tga effect=plain
bone root
bone arm parent=root
sequence idle length=2.0
sequence walk length=1.0
sequence activity_start length=1.0
sequence activity1 length=2.0
sequence activity2 length=2.0
""")
write("models/stations/dock_animation.model", """vmodel 1
sequence departure length=3.0
sequence arrival length=3.0
""")
write("particles/stardust.vpfx", "# Dust streaming past a flying ship.\nvparticles 1\ngroup dust\n")
write("particles/kitchen_steam.vpfx", "vparticles 1\ngroup steam\n")

# ---- ship prefabs ----
for stem in ship_stems:
    write("prefabs/spaceships/%s.vprefab" % stem, """# The hull of %s: outer panels, the inner view, shield, main body, two name plates, the
# ship-yard anchor and the engine effects.
vprefab 1
entity key=%s model=models/spaceships/plain_part.model
  entity key=panel model=models/spaceships/hull_part.model
  entity key=inner model=models/spaceships/plain_part.model
  entity key=shield model=models/spaceships/plain_part.model
  entity key=main model=models/spaceships/hull_part.model
  entity key=name_left model=models/spaceships/plain_part.model position=0,2,0
  entity key=name_right model=models/spaceships/plain_part.model position=0,-2,0
  entity key=shipYardAnchor position=0,0,4 orientation=90,0,0
  entity key=thruster model=models/spaceships/plain_part.model position=8,0,0
  entity key=thruster_idle model=models/spaceships/plain_part.model position=8,0,0
  effect key=stardust file=particles/stardust.vpfx position=10,0,0
""" % (stem, stem))
write("prefabs/spaceships/ship_icon_player.vprefab",
      "# The player's ship on the solar map.\nvprefab 1\nentity key=ship_icon_player model=models/props/prop.model\n")
write("prefabs/hypertube/hypertube.vprefab", "# The tunnel between solar systems.\nvprefab 1\nentity key=hypertube model=models/props/prop.model\n")

# ---- rooms ----
SUPPLY = {"Medic", "Kitchen", "FirstAid"}
AMMO = {"AmmunitionSmall", "Turret", "Cannon", "TorpedoBay"}
ROBOTS = {"RobobayClean", "RobobayRepair"}
for stem, kind in sorted(rooms.items()):
    lines = ["# Room %s (%s)." % (stem, kind), "vprefab 1", "entity key=%s model=models/rooms/room.model" % stem]
    child = lambda text: lines.append("  " + text)
    for key in ("l1", "l2", "d1", "d2", "ba"):
        child("entity key=%s model=models/props/prop.model" % key)
    child("sound key=ambient event=ship/rooms/room_ambient")
    if kind in SUPPLY:
        for i in range(1, 6):
            child("entity key=j%d model=models/props/prop.model position=%d,0,0" % (i, -i))
    if kind == "Kitchen":
        for key in ("m1", "m2", "sm", "kl", "kk"):
            child("entity key=%s model=models/props/prop.model" % key)
        for key in ("p1", "p2"):
            child("effect key=%s file=particles/kitchen_steam.vpfx" % key)
    if kind in AMMO:
        child("entity key=ammo model=models/props/prop.model")
        child("entity key=noammo model=models/props/prop.model")
    if kind in ROBOTS:
        child("entity key=bot model=models/characters/robot.model")
        child("entity key=load model=models/props/prop.model")
    write("prefabs/rooms/%s.vprefab" % stem, "\n".join(lines) + "\n")
for width in range(1, 5):
    write("prefabs/rooms/construction_%du.vprefab" % width,
          "# Scaffolding over a room of %d cells while its prefab loads.\nvprefab 1\n"
          "entity key=construction model=models/props/prop.model scale=%d\n" % (width, width))
write("prefabs/rooms/empty_1u_lvl1.vprefab", """# An empty socket on a free cell: a room shell the configurator paints.
vprefab 1
entity key=socket model=models/rooms/room.model
""")
write("prefabs/rooms/lift_lvl1.vprefab", "# A lift shaft between two decks.\nvprefab 1\nentity key=lift model=models/props/prop.model\n")
write("prefabs/props/cargobox_A.vprefab", "# One unit of cargo.\nvprefab 1\nentity key=cargobox model=models/props/prop.model\n")
write("prefabs/props/ammobox_low.vprefab", "# Sixty units of ammunition.\nvprefab 1\nentity key=ammobox model=models/props/prop.model\n")
# The passenger figures are written with the other character figures (character_assets.py).

# ---- add-ons of the room kinds ----
write("ships/room_addons.vaddons", """# What hangs outside the hull for a room kind: kind 0 in any row, 1 in the first row, 2 in the
# last row. Room kinds: 10 SmallEngine, 11 TorpedoBay, 12 Turret, 17 Cannon, 24 ShieldRoom.
vaddons 1
addon room=10 kind=0 prefab=prefabs/rooms/addons/engine_nozzle.vprefab shown=1
addon room=11 kind=0 prefab=prefabs/rooms/addons/torpedo_tubes.vprefab child=gunL child=gunR offset=0,1.5,0
addon room=12 kind=1 prefab=prefabs/rooms/addons/turret_top.vprefab child=turret child=barrel offset=0,0,2.5
addon room=12 kind=2 prefab=prefabs/rooms/addons/turret_bottom.vprefab child=turret child=barrel offset=0,0,-2.5
addon room=17 kind=0 prefab=prefabs/rooms/addons/cannon_pair.vprefab child=gunL child=gunR offset=0,1.25,0
addon room=24 kind=1 prefab=prefabs/rooms/addons/shield_emitter.vprefab shown=1 offset=0,0,2
""")
# The children of the weapons play the fight's sequences: their models are the weapons'.
TURRET, CANNON = "models/weapons/turret.model", "models/weapons/cannon.model"
for name, children, model in [("engine_nozzle", [], None), ("torpedo_tubes", ["gunL", "gunR"], "models/props/prop.model"),
                              ("turret_top", ["turret", "barrel"], TURRET), ("turret_bottom", ["turret", "barrel"], TURRET),
                              ("cannon_pair", ["gunL", "gunR"], CANNON), ("shield_emitter", [], None)]:
    text = "vprefab 1\nentity key=%s model=models/props/prop.model\n" % name
    for c in children:
        text += "  entity key=%s model=%s position=0.5,0,0\n" % (c, model)
    write("prefabs/rooms/addons/%s.vprefab" % name, text)
