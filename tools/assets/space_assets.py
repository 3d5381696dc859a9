#!/usr/bin/env python3
"""Writes the headless assets of the space presentation into Data/: planet, sun and cataport
prefabs, the ship icons of the other ships, the station parts and rooms with every object key the
game looks for, the galaxy grid model, and small TGA textures with real pixels (star, sky and
galaxy palettes, sky faces, star sprites, station signs and colour schemes, room variants). Run
from the repository root; it overwrites what it writes and nothing else."""
import colorsys
import os
import struct

DATA = os.path.join(os.getcwd(), "Data")


def write(path, data):
    full = os.path.join(DATA, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def tga(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); rows from the top."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            body += bytes((b, g, r, a))
    return header + bytes(body)


def hue(h, s=0.8, v=1.0, a=255):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return int(r * 255), int(g * 255), int(b * 255), a


def flat(r, g, b, a=255):
    return tga(2, 2, lambda x, y: (r, g, b, a))


# ---- palettes: every pixel its own colour, so a seed's pick shows in the result ----
for n, letter in enumerate("ABCDEF"):
    write(f"textures/starfields/palette{letter}.tga",
          tga(8, 4, lambda x, y, n=n: hue(n / 6.0 + x / 48.0, 0.3 + 0.15 * y, 1.0 - 0.05 * x)))
write("textures/starfields/skypalette.tga", tga(8, 8, lambda x, y: hue(x / 8.0, 0.5, 0.2 + 0.1 * y, 200 + 7 * y)))
write("textures/starfields/galaxyMapPalette.tga", tga(16, 4, lambda x, y: hue(x / 16.0, 0.6 + 0.1 * y, 0.9, 255)))
write("textures/starfields/universe.tga", tga(4, 4, lambda x, y: (60 * x, 60 * y, 200, 255)))
write("textures/starfields/galaxy_stars.tga", tga(4, 4, lambda x, y: (255, 255 - 30 * x, 255 - 30 * y, 255)))
for i, letter in enumerate("ABC"):
    for j, face in enumerate(["right", "left", "front", "back", "top", "bottom"]):
        write(f"textures/starfields/background{letter}_{face}.tga", flat(10 * i, 10 * j, 40))

# ---- models ----
write("models/planets/planet.model", """vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=planet base=textures/starfields/universe.tga effect=plain
""")
write("models/galaxy/galaxy_grid.model", """vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=grid base=textures/starfields/galaxy_stars.tga effect=plain
""")
write("models/stations/station_part.model", """vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=hull base=textures/spacestation/spacestation_a.tga effect=plain
surface name=sign base=textures/spacestation/adsigns/adsign_0.tga effect=plain
""")
write("models/stations/room_variants.model", """vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=wall base=textures/stations/wall_vr_A.tga lightmap=textures/stations/room_lm_A.tga effect=room
surface name=floor base=textures/stations/floor.tga lightmap=textures/stations/room_lm_A.tga effect=room
""")
write("models/stations/idle_machine.model", """vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=machine base=textures/stations/floor.tga effect=plain
sequence idle length=2.0
sequence work length=3.0
sequence service length=4.0
""")
for letter in "abcd":
    write(f"textures/spacestation/spacestation_{letter}.tga", flat(40 * "abcd".index(letter), 120, 160))
    write(f"textures/spacestation/spacestation_{letter}_ring.tga", flat(40 * "abcd".index(letter), 160, 120))
for n in range(10):
    write(f"textures/spacestation/adsigns/adsign_{n}.tga", flat(20 * n, 200, 40))
    write(f"textures/spacestation/adsigns/adneon_{n}.tga", flat(200, 20 * n, 220))
for i, letter in enumerate("ABC"):
    write(f"textures/stations/wall_vr_{letter}.tga", flat(80 + 40 * i, 80, 80))
    write(f"textures/stations/room_lm_{letter}.tga", flat(200, 200, 120 + 40 * i))
write("textures/stations/floor.tga", flat(90, 90, 90))

PROP = "models/props/prop.model"

# ---- planets, sun, cataport, ship icons ----
for n in range(1, 27):
    write(f"prefabs/planets/planet{n}.vprefab", f"""# Planet look {n} of the solar map.
vprefab 1
entity key=planet{n} model=models/planets/planet.model
""")
write("prefabs/planets/sun.vprefab", """# The sun at the centre of the solar map.
vprefab 1
entity key=sun model=models/planets/planet.model scale=20
""")
write("prefabs/cataport/cataport_icon.vprefab", """# The cataport on the solar map.
vprefab 1
entity key=cataport_icon model=models/planets/planet.model
""")
write("prefabs/cataport/cataport.vprefab", """# The cataport the ship docks at: its camera anchor, the ship's place and the docking camera and ship paths.
vprefab 1
entity key=cataport model=models/stations/station_part.model
  entity key=cam model=models/props/prop.model position=0,-400,80
  entity key=ship model=models/props/prop.model position=0,-150,0
  entity key=cam_ani model=models/stations/dock_animation.model
  entity key=ship_ani model=models/stations/dock_animation.model
""")
for kind in ["pirate", "trader", "quest"]:
    write(f"prefabs/spaceships/ship_icon_{kind}.vprefab", f"""# A {kind} ship on the solar map.
vprefab 1
entity key=ship_icon_{kind} model={PROP}
""")

# ---- station parts ----
write("prefabs/spacestations/spacestation_middle_0.vprefab", f"""# The middle of a space station: its root. Top and bottom hang below "modules".
vprefab 1
entity key=spacestation_middle model=models/stations/station_part.model
  entity key=modules model={PROP}
    entity key=adneon model=models/stations/station_part.model
    entity key=adneon model=models/stations/station_part.model
  entity key=middlemodel model=models/stations/station_part.model
  entity key=ring model=models/stations/station_part.model
  entity key=spaceStationAnchor model={PROP} position=0,-300,0
  entity key=spaceStationDock model={PROP} position=0,-120,0
  entity key=cam_ani model=models/stations/dock_animation.model
  entity key=ship_ani model=models/stations/dock_animation.model
""")
write("prefabs/spacestations/spacestation_top_0.vprefab", f"""# The top of a space station with its signs and the farm's silo ring.
vprefab 1
entity key=spacestation_top model=models/stations/station_part.model position=0,0,120
  entity key=topmodel model=models/stations/station_part.model
  entity key=Silo_Ring model={PROP}
  entity key=adsign model=models/stations/station_part.model
  entity key=adneon model=models/stations/station_part.model
  entity key=adsign model=models/stations/station_part.model
""")
write("prefabs/spacestations/spacestation_bottom_0.vprefab", """# The bottom of a space station.
vprefab 1
entity key=spacestation_bottom model=models/stations/station_part.model position=0,0,-120
  entity key=bottommodel model=models/stations/station_part.model
""")
write("prefabs/spacestations/spacestation_farmbottom_0.vprefab", """# The farm bottom of a space station.
vprefab 1
entity key=spacestation_farmbottom model=models/stations/station_part.model position=0,0,-120
  entity key=bottommodel model=models/stations/station_part.model
""")

# ---- station rooms: a camera, things that are there or not, alternatives, texture variants ----
def room(name, comment, extra):
    write(f"prefabs/spacestations/rooms/{name}.vprefab", f"""# {comment}
vprefab 1
entity key={name} model={PROP}
  entity key=cam model={PROP} position=0,-5,2
  entity key=texturechange model=models/stations/room_variants.model
  entity key=onoff model={PROP}
  entity key=onoff model={PROP}
  entity key=onoff model={PROP}
  object key=or
    entity key=chair_a model={PROP}
    entity key=chair_b model={PROP}
    entity key=chair_c model={PROP}
  object key=or
{extra}""")


def machine(key, animations):
    """Idle machinery: it plays its animations at random, with their chances and repetitions,
    while its room is shown."""
    slots = " ".join(f"Animation[{i}]={name} Chance[{i}]={chance} Repetitions[{i}]={repetitions}"
                     for i, (name, chance, repetitions) in enumerate(animations))
    return (f"  entity key={key} model=models/stations/idle_machine.model\n"
            f"    component class=RandomAnimationComponent {slots}\n")


room("jobagency", "The job agency.", "")
room("merchant", "The merchant with its cargo loader.",
     machine("cargo_loader", [("idle", 3, 2), ("work", 1, 1)]))
room("bulletinbar", "The bar with the mission board and its drinks dispenser.",
     machine("drinks_dispenser", [("idle", 4, 1), ("service", 1, 1)]))
room("shipyard", "The ship yard: the ship stands at shippos; the crane idles above it.",
     f"  entity key=shippos model={PROP} position=0,20,0\n" +
     machine("yard_crane", [("idle", 2, 3), ("work", 2, 1), ("service", 1, 1)]))
room("interieur", "The station's entry hall: the camera flies from cam_start to cam_end.",
     f"  entity key=cam_start model={PROP} position=0,-40,5\n  entity key=cam_end model={PROP} position=0,-10,2\n"
     f"  entity key=shipyard model={PROP}\n  entity key=noshipyard model={PROP}\n")
room("copper", "The customs officer's office.", "  entity key=cop model=models/characters/customs_officer.model\n")
write("models/characters/customs_officer.model", """# The station's customs officer and the sequences the customs scan plays on him.
vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=body base=textures/props/crate.tga effect=plain
bone root
sequence idle length=2.0
sequence greet length=2.0
sequence bribepos length=2.0
sequence bribeneg length=2.0
sequence caught length=2.0
sequence uncaught length=2.0
""")
