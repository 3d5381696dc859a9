-- Elite Squad: A deserter from an elite squad hides at the target planet.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "SPECIALSQUAD", reward = 3600, days = 12, turrets = 0.7, shields = 0.4 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
