-- The long haul: a band of daredevils hides in a system one or two sectors away. Find the
-- system, find their planet there, and settle it.
--
-- LuaStep is all the save keeps: 1 looking for the system, 2 looking for the planet, 3 fighting.
-- The system and the planet are asked for by their place, never by a kept id: the host picks the
-- requirements again, under new ids, whenever the quest is loaded or comes back to the system.
local quest = require "lib.quest"

local Won = { [0] = true, [2] = true }

local function id(part) return "QST_EPIC_" .. part end
local function t(part) return quest.text(id(part)) end

-- The requirement ids of this pick: the hideout's system, and its planet while the ship is there.
local hideoutSystem, hideoutPlanet = -1, -1

local function systemName(self) return self:getSolarSystemName(hideoutSystem) end

function InitScriptRequirements(self)
  hideoutSystem = self:requireSolarSystem(-1, 1, 2)
end

function InitScriptBaseValues(self)
  self:setType(Quill.Epic)
  self:setName(t("TITLE"))
  self:setDescription(quest.fill(t("TEXT"), { SYSTEM = systemName(self) }))
  self:setInterstellarDescription(quest.fill(t("AWAY"), { SYSTEM = systemName(self) }))
end

-- Runs again in every system the quest enters; the hideout is only picked in the right one.
function InitSolarRequirements(self, system)
  hideoutPlanet = -1
  if self:isCurrentSolarSystem(hideoutSystem) then
    hideoutPlanet = self:requireRandomPlanet(-1, -1, -1, -1, false, false)
  end
end

function KickOffScript(self)
  self.LuaStep = 1
  self:showComposedMessage(quest.compose(id("TITLE")), quest.compose(id("TEXT"), { SYSTEM = systemName(self) }))
end

-- A save knows that the fight at the hideout began, never how it ended: that save is the
-- arrival's, made before the fight the arrival started, which starts again as the loaded game runs.
function ReloadScript(self)
  if self.LuaStep == 3 then self:triggerFightWithSolarTraveller(self:getSolarTraveller(0)) end
end

function ArrivedAtRequiredSolarsystem(self, system)
  if self.LuaStep ~= 1 or system ~= hideoutSystem then return end
  self.LuaStep = 2
  self:showComposedMessage(quest.compose(id("TITLE")),
    quest.compose(id("FOUND"), { PLANET = self:getPlanetName(hideoutPlanet) }))
end

function PlayerArrivedAtObject(self, requirement)
  if self.LuaStep ~= 2 or hideoutPlanet < 0 or requirement ~= hideoutPlanet then return end
  local id = self:spawnSolarTraveller(4, 0.7, 0.5, 0.4, 0.3, 0.4)
  if id < 0 then return end
  self.LuaStep = 3
  self:solarTravellerSetName(id, t("ENEMY"))
  self:solarTravellerSetNoFlee(id)
  self:solarTravellerSetToOrbit(id, hideoutPlanet)
  self:triggerFightWithSolarTraveller(id)
end

-- Only the fight against the band's own ship counts: the host passes -1 as the enemy of any other.
function SpaceFightFinished(self, result, enemy)
  if self.LuaStep ~= 3 or enemy < 0 then return end
  self:removeAllSolarTravelers()
  if Won[result] then
    self:givePlayerMoney(25000)
    self:showComposedMessage(quest.compose(id("TITLE")), quest.compose(id("DONE")))
    self:questSuccess()
  else
    self.LuaStep = 2
  end
end
