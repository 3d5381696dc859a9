#pragma once
// Counters of changes to the scene, for callers that keep something derived from it: what they
// derived still holds while the counter they read has not moved.

namespace VSceneChanges {
// Moves whenever an object is attached to a parent, detached from one or deleted, so any object
// tree (and the objects in it) is unchanged while it stands.
unsigned long Hierarchy();
// Moves whenever an object is deleted, so a pointer found in the scene stays valid while it stands.
unsigned long Removals();
// Moves whenever what an entity draws may change: its model file, its shader set, a set's draw
// calls, the models being purged, or the entity a model preview shows.
unsigned long Drawing();
// For the objects that change it.
void DrawingChanged();

namespace detail {
extern unsigned long gTreesOrDrawing;
}
// Moves with either Hierarchy or Drawing: an object tree and what its entities draw stand while it
// does. Inline, for the readers that ask every frame.
inline unsigned long TreesOrDrawing() { return detail::gTreesOrDrawing; }
}  // namespace VSceneChanges
