-- Retro Thief: A thief stole a vintage engine and hides near the target planet. Bring back the engine's owner his peace.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "RETROTHIEF", reward = 2000, days = 10, loot = { { Quill.Robots, 2 } } }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
