-- Excessive Fandom: A fan of a holo star stalks her ship near the target planet. Make him stop.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "EXCESSIVEFANDOM", reward = 1800, days = 8, temper = Quill.NervousRichMan }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
