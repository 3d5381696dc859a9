-- Wrong Track: A pirate mistook a school shuttle for a freighter near the target planet. Teach him otherwise.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "WRONGTRACK", reward = 1900, days = 9, temper = Quill.ConservativeChicken }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
