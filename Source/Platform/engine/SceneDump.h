#pragma once
// The scene as JSON, for checks of a headless run: every object tree in the order the scene
// received its root, each object with its class, key, world and local placement, and what it
// shows: an entity's model, visible bitmask, playing sequence, custom textures and the named
// constants of its shader passes; a particle effect's state; a sound event's name, state and
// volume; the components' class names; then its children.
//
//   {"objects": [{"type": "VisBaseEntity_cl", "key": "...", "position": [x, y, z],
//                 "localPosition": [...], "orientation": [...], "model": "...", "mask": 4293431295,
//                 "sequence": {"name": "...", "time": 0.5, "finished": false},
//                 "textures": ["file of surface 0", ...],
//                 "constants": [{"surface": "...", "effect": "...", "pass": "...",
//                                "values": {"Color": [r, g, b, a]}}],
//                 "components": ["..."], "children": [...]}, ...]}
// Numbers are rounded to 1/10000.

#include <string>

namespace VSceneDump {
std::string ToJson();
// False with a reason when the file cannot be written.
bool WriteToFile(const std::string& path, std::string& error);
}  // namespace VSceneDump
