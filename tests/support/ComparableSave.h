#pragma once
// A save as two runs of the same game can be compared: the job boards write the running
// character-id counter, which every generated character advances and no load reads back, so a
// reloaded world writes a different value. The mission boards keep their offers as seeds and draw
// them again at a load, each taking the player's next script id, so the player's last script id
// moves on too. A load copies the finance log's rows into a fresh database, whose bytes differ:
// the log is compared by its rows. Everything else must match byte for byte.

#include "framework/QuillSQLiteDatabase.h"
#include "framework/RecordFile.h"
#include "orvanta.pb.h"

#include <sqlite3.h>

#include <cstddef>
#include <string>

namespace OrvantaTest {

inline std::string ComparableSave(const void* bytes, std::size_t size) {
  OrvantaPB::Game game;
  if (!Quill::QuillBase::RecordFile::parse(game, bytes, size)) return "unreadable save";
  for (OrvantaPB::Planet& planet : *game.mutable_active_solar_system()->mutable_planets())
    if (planet.has_job_board()) planet.mutable_job_board()->set_character_id_counter(0);
  if (game.has_player()) game.mutable_player()->set_last_unique_script_id(0);
  if (game.statistics().has_database_image()) {
    const std::string& image = game.statistics().database_image();
    Quill::QuillBase::QuillSQLiteDatabase log;
    std::string rows = "finance log:";
    if (log.createEmptyDatabaseToMemory(image.data(), image.size())) {
      if (sqlite3_stmt* s = log.prepareStatement("SELECT GameTime, Amount, Type FROM Transactions ORDER BY rowid")) {
        while (sqlite3_step(s) == SQLITE_ROW)
          rows += " " + std::to_string(sqlite3_column_double(s, 0)) + "/" + std::to_string(sqlite3_column_double(s, 1)) +
                  "/" + std::to_string(sqlite3_column_int64(s, 2));
        sqlite3_finalize(s);
      }
    }
    game.mutable_statistics()->set_database_image(rows);
  }
  std::string out;
  game.SerializeToString(&out);
  return out;
}

inline std::string ComparableSave(const std::string& bytes) { return ComparableSave(bytes.data(), bytes.size()); }

}  // namespace OrvantaTest
