-- The long haul: a band of daredevils hides in a system one or two sectors away. Find the
-- system, find their planet there, and settle it.
local quest = require "lib.quest"

local Won = { [0] = true, [2] = true }

local function t(part) return quest.text("QST_EPIC_" .. part) end

function InitScriptRequirements(self)
  self.CustomInt1 = self:requireSolarSystem(-1, 1, 2)
end

function InitScriptBaseValues(self)
  self:setType(Quill.Epic)
  self:setName(t("TITLE"))
  self:setDescription(quest.fill(t("TEXT"), { SYSTEM = self:getSolarSystemName(self.CustomInt1) }))
  self:setInterstellarDescription(quest.fill(t("AWAY"), { SYSTEM = self:getSolarSystemName(self.CustomInt1) }))
end

-- Runs again in every system the quest enters; the hideout is only picked in the right one.
function InitSolarRequirements(self, system)
  if self:isCurrentSolarSystem(self.CustomInt1) then
    self.CustomInt2 = self:requireRandomPlanet(-1, -1, -1, -1, false, false)
  end
end

function KickOffScript(self)
  self.LuaStep = 1
  self:showMessage(t("TITLE"), quest.fill(t("TEXT"), { SYSTEM = self:getSolarSystemName(self.CustomInt1) }))
end

function ArrivedAtRequiredSolarsystem(self, system)
  if self.LuaStep ~= 1 or system ~= self.CustomInt1 then return end
  self.LuaStep = 2
  self:showMessage(t("TITLE"), quest.fill(t("FOUND"), { PLANET = self:getPlanetName(self.CustomInt2) }))
end

function PlayerArrivedAtObject(self, requirement)
  if self.LuaStep ~= 2 or requirement ~= self.CustomInt2 then return end
  self.LuaStep = 3
  local id = self:spawnSolarTraveller(4, 0.7, 0.5, 0.4, 0.3, 0.4)
  if id < 0 then return end
  self.CustomInt3 = id
  self:solarTravellerSetName(id, t("ENEMY"))
  self:solarTravellerSetNoFlee(id)
  self:solarTravellerSetToOrbit(id, self.CustomInt2)
  self:triggerFightWithSolarTraveller(id)
end

function SpaceFightFinished(self, result)
  if self.LuaStep ~= 3 then return end
  self:removeAllSolarTravelers()
  if Won[result] then
    self:givePlayerMoney(25000)
    self:showMessage(t("TITLE"), t("DONE"))
    self:questSuccess()
  else
    self.LuaStep = 2
  end
end
