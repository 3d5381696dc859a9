-- Crazy Zeltob: A Zeltob pilot lost his mind and his licence. He is waiting at the target planet.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "CRAZYZELTOB", reward = 2400, days = 10, temper = Quill.SuicidalDareDevil }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
