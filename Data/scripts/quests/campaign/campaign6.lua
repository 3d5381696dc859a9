-- Campaign chapter 6: The Uncle's Legacy. The last piece: the uncle's old rival waits for the final word.
local quest = require "lib.quest"
local q = require("lib.chapter").new{
  part = 6, reward = 14000, finale = true,
  legs = { { step = 1, kind = "visit" }, { step = 12, kind = "fight" }, { step = 13, kind = "visit" } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
