-- Campaign chapter 5: Ambush. Someone else wants the route and will not ask nicely.
-- Vexa Roon's raider carries one gun, as many as the ships a campaign player can buy by now, and
-- one ammunition store: a manned turret with as many rounds outlasts her, and she turns tail when
-- her rounds are spent or she is beaten.
local quest = require "lib.quest"
local q = require("lib.chapter").new{
  part = 5, reward = 34000, next = "campaign6.lua",
  legs = { { step = 1, kind = "visit" }, { step = 8, kind = "fight", arms = { 0.6, 0, 0, 0, 0 }, stores = 1, chased = true } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
