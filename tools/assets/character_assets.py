#!/usr/bin/env python3
"""Writes the headless assets of the character figures into Data/: the character shader library,
the part models (body, head, headgear, eyegear) with the bones the parts hang on and every
sequence the figures play, the prop placeholder that plays their activities along, a ship ("s_") and a portrait ("p_") prefab for every part the
appearance catalogue can ask for, the passengers' figures, and small TGA textures for the
uniforms and faces it names.
The part names come from AppearanceCatalogue.cpp, the sequence names from the character
component and the activity catalogue. Run from the repository root; it overwrites what it writes
and nothing else."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from asset_files import DATA, tga, write  # noqa: E402

ROOT = os.getcwd()
SRC = os.path.join(ROOT, "Source/FarlaneEnginePlugin")


def read(path):
    return open(os.path.join(SRC, path)).read()



catalogue = read("presentation/AppearanceCatalogue.cpp")

# ---- the categories: name, headgear count, eyegear count (rows of the category table) ----
rows = re.findall(r'\{"(\w+)",\s+[-\w]+,\s+[-\w]+,\s+[-\w]+,\s+[-\w]+,\s+[-\w]+,\s+(?:list\(\w+\)|kNoTextures),\s+'
                  r'(?:list\(\w+\)|kNoTextures),\s+(\d+),\s+(\d+),', catalogue)
ordinary = [(name, int(hg), int(eg)) for name, hg, eg in rows if name != "passenger"]
assert len(ordinary) == 9, ordinary

# ---- sequences the figures play ----
component = read("presentation/CharacterComponent.cpp")
activities = read("simulation/crew/ActivityTable.cpp")
walking = set(re.findall(r'single\("(\w+)"\)', component)) | {"lift_start"}
moods = set(re.findall(r'\{"(\w+)", [\d.]+f?\}', component)) | set(re.findall(r'mStart\.name = "(\w+)"', component))
acts = set(re.findall(r'(?:start|add|addAnimation)\("(\w+)"', activities))
LENGTHS = {"walk": 1.0, "run": 0.6, "carry_ammo": 1.0}
STEPS = {"walk": (0.25, 0.75), "run": (0.15, 0.45), "carry_ammo": (0.25, 0.75)}


def sequences(names):
    lines = []
    for name in sorted(names):
        lines.append("sequence %s length=%s" % (name, LENGTHS.get(name, 2.0)))
        for time in STEPS.get(name, ()):
            lines.append("event %s time=%s name=footstep" % (name, time))
        if name.startswith("sit_idle1"):
            lines.append("event %s time=0.1 name=sit_down" % name)
    return "\n".join(lines)


write("Shaders/characters_ship.ShaderLib", """# The character figures' shader library: skin and cloth take the room light, hair its colour.
vshaderlib 1
effect character
  pass character ps=diffMultiply,lightmapMultiply
effect character_hair
  pass character_hair ps=HairColor,diffMultiply,lightmapMultiply
""")
LIB = "library \\Shaders\\characters_ship.ShaderLib"
write("models/characters/figure_body.model", """# A figure's body: the uniform, the bones the head hangs on, and every walk, activity and mood
# sequence (the portrait copy poses with "portrait").
vmodel 1
%s
surface name=uniform base=textures/characters/woman_body01.tga effect=character
bone root
bone spine parent=root
bone _Shoulder parent=spine
bone hand_r parent=spine
%s
""" % (LIB, sequences(walking | moods | acts | {"portrait"})))
write("models/characters/figure_head.model", """# A figure's head: the face, the bone its headgear and eyegear hang on; it plays every sequence
# of the body with it.
vmodel 1
%s
surface name=face base=textures/characters/woman_worker_face01.tga effect=character
bone _Head
%s
""" % (LIB, sequences(walking | moods | acts | {"portrait"})))
# The placeholder of props and room parts: the ones an activity names play the figure's sequences
# along with it.
write("models/props/prop.model", """vmodel 1
library \\Shaders\\quill_basic.ShaderLib
surface name=prop base=textures/props/crate.tga effect=plain
%s
""" % sequences(acts))
write("models/characters/figure_hair.model", """# Headgear: hair that takes the figure's hair colour.
vmodel 1
%s
surface name=hair base=textures/characters/hair.tga effect=character_hair
""" % LIB)
write("models/characters/figure_eyegear.model", """# Eyegear: glasses and visors.
vmodel 1
%s
surface name=glass base=textures/characters/eyegear.tga effect=character
""" % LIB)


def prefab(path, key, model, note):
    write(path, "# %s\nvprefab 1\nentity key=%s model=%s\n" % (note, key, model))


def figure(folder, stem, note):
    """The ship and portrait prefabs of a body or head."""
    model = "models/characters/figure_head.model" if stem.endswith("_head") else "models/characters/figure_body.model"
    for prefix in ("s_", "p_"):
        text = "# %s (%s copy)\nvprefab 1\nentity key=%s%s model=%s\n" % (
            note, "ship" if prefix == "s_" else "portrait", prefix, stem, model)
        if prefix == "s_" and not stem.endswith("_head"):
            # The props the activities show in the figure's hands, hidden until used.
            for prop in sorted(set(re.findall(r'"(prop_\w+)"', activities))):
                text += "  entity key=%s model=models/props/prop.model\n" % prop
        write("prefabs/characters/%s/%s%s.vprefab" % (folder, prefix, stem), text)


for name, headgear, eyegear in ordinary:
    figure(name, name, "The body of a %s figure" % name)
    figure(name, name + "_head", "The head of a %s figure" % name)
    for i in range(headgear):
        prefab("prefabs/characters/%s/headgear/headgear%d.vprefab" % (name, i), "headgear%d" % i,
               "models/characters/figure_hair.model", "Headgear %d of a %s figure" % (i, name))
    for i in range(eyegear):
        prefab("prefabs/characters/%s/eyegear/eyegear%d.vprefab" % (name, i), "eyegear%d" % i,
               "models/characters/figure_eyegear.model", "Eyegear %d of a %s figure" % (i, name))
# The passengers: one whole figure each, dressed by style at boarding.
for who in ("man", "woman"):
    text = "# A passenger figure.\nvprefab 1\nentity key=passenger_%s model=models/characters/figure_body.model\n" % who
    for prop in sorted(set(re.findall(r'"(prop_\w+)"', activities))):
        text += "  entity key=%s model=models/props/prop.model\n" % prop
    write("prefabs/characters/passengers/passenger_%s.vprefab" % who, text)
# The unique crew members' own heads.
for path in sorted(set(re.findall(r'"prefabs/characters/unique/s_(\w+)\.vprefab"', catalogue))):
    figure("unique", path, "The head of a unique crew member")

# ---- textures: every uniform and face the catalogue names, hair and eyegear ----
textures = set("textures/characters/%s.tga" % t for t in re.findall(r'CHAR_TEX\("(\w+)"\)', catalogue))
textures |= set(re.findall(r'"(textures/characters/unique/\w+\.tga)"', catalogue))
textures |= {"textures/characters/hair.tga", "textures/characters/eyegear.tga"}
for i, path in enumerate(sorted(textures)):
    shade = 60 + (i * 37) % 180
    write(path, tga(2, 2, (shade, 255 - shade, (shade * 3) % 256, 255)), binary=True)
