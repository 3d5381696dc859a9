-- Bloody Fanatism: Zealots block the trade lane at the target planet. The station pays for a clear lane.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "BLOODYFANATISM", reward = 2600, days = 12, temper = Quill.SuicidalDareDevil }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
