-- A ship waiting at the target planet: the fight starts when the player arrives there and the
-- quest is won when the enemy is destroyed or talked down. The enemy is the quest's only
-- traveller: asked for by its place, since the host spawns it again, under a new id, whenever the
-- quest comes back to its system or is loaded.
local quest = require "lib.quest"

local fight = {}

local Won = { [0] = true, [2] = true }  -- PlayerWonByDiplomacy, EnemyShipDestroyed

function fight.new(cfg)
  cfg.types = cfg.types or { Quill.Fight }
  cfg.cancel = "QST_FIGHT_CANCELED"
  local q
  cfg.start = function(self)
    local id = self:spawnSolarTraveller(cfg.ship or 3, cfg.turrets or 0.5, cfg.cannons or 0.3, cfg.torpedoes or 0.2,
                                        cfg.hacking or 0.1, cfg.shields or 0.2)
    if id < 0 then return false end
    self:solarTravellerSetName(id, quest.text("QST_" .. cfg.key .. "_ENEMY"))
    self:solarTravellerSetRandomSeed(id, self:getRandomNumber(1, 100000))
    self:solarTravellerSetQuoteType(id, Quill.PirateQuotes)
    self:solarTravellerSetEnemyAIType(id, cfg.temper or Quill.OldWarDog)
    for _, loot in ipairs(cfg.loot or {}) do self:solarTravellerAddLoot(id, loot[1], loot[2]) end
    self:solarTravellerSetToOrbit(id, q.stop(self, cfg.stops or 1))
    return true
  end
  cfg.cleanUp = function(self) self:removeAllSolarTravelers() end
  cfg.arrive = function(self, stop)
    if stop < (cfg.stops or 1) then return true end
    self.LuaStep = stop + 1
    self:triggerFightWithSolarTraveller(self:getSolarTraveller(0))
    return false
  end
  q = quest.journey(cfg)
  -- Only the fight against the job's own enemy decides it: the host passes -1 as the enemy of any
  -- other (another job's enemy at the same planet, a pirate met on the way).
  function q.SpaceFightFinished(self, result, enemy)
    if self.LuaStep ~= (cfg.stops or 1) + 1 or enemy < 0 then return end
    if Won[result] then q.complete(self) else q.fail(self) end
  end
  -- A save knows that the fight began, never how it ended: a finished fight ends the quest, so a
  -- loaded one that is past its last stop lost its fight to a quit. That save is the arrival's,
  -- docked at the planet, made before the fight the arrival started: the fight starts again as
  -- the loaded game runs.
  function q.ReloadScript(self)
    if self.LuaStep == (cfg.stops or 1) + 1 then self:triggerFightWithSolarTraveller(self:getSolarTraveller(0)) end
  end
  return q
end

return fight
