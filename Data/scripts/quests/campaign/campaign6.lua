-- Campaign chapter 6: The Uncle's Legacy. The last piece: the uncle's old rival waits for the final word.
-- Sallow's flagship is armed as Vexa Roon's raider was, and turns tail when beaten: the ship that
-- won chapter 5, repaired and with its ammunition store filled again, wins here too.
local quest = require "lib.quest"
-- The last leg is step 14: the loader takes this chapter saved at step 13 for one already finished.
local q = require("lib.chapter").new{
  part = 6, reward = 14000, finale = true,
  legs = { { step = 1, kind = "visit" }, { step = 12, kind = "fight", arms = { 0.6, 0, 0, 0, 0 }, stores = 1, chased = true },
           { step = 14, kind = "visit" } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
