#pragma once
// What the fight screen's intercom needs of the game's audio: the two intercom sounds and a pause
// of the music while the intercom rings. The sound manager implements it.

namespace Quill::Farlane {

struct IntercomSounds {
  enum class Line { Incoming, Outgoing };

  virtual ~IntercomSounds() = default;
  // Starts the ring of a hail (Incoming) or of the player's own call (Outgoing).
  virtual void playIntercom(Line line) = 0;
  // Fades both rings out.
  virtual void stopIntercom() = 0;
  virtual void pauseMusic() = 0;
  // Undoes pauseMusic; music paused by anything else stays paused.
  virtual void resumeMusic() = 0;
};

}  // namespace Quill::Farlane
