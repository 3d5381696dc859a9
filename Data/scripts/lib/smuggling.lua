-- Goods no customs officer may see: aboard from the start, paid when a scan at the target
-- planet misses them, lost (and the quest failed) when any scan finds them. A scan that finds them
-- costs the fine they carry (cfg.fine, a quarter of their value unless given) and bars the planet.
local quest = require "lib.quest"

local smuggling = {}

-- Days a planet stays closed to a smuggler caught there, on top of the customs' own.
local BanDays = 15

function smuggling.new(cfg)
  cfg.types = cfg.types or { Quill.Smuggle }
  cfg.cancel = "QST_SMUGGLE_CANCELED"
  -- The goods are declared to the player's hold on every load: no save keeps them. Those declared
  -- before go first, so a quest that comes back to its system holds them once.
  cfg.carry = function(self)
    local fine = cfg.fine or math.floor(cfg.amount * cfg.value / 4)
    self:freeIllegalCargo()
    self:blockIllegalCargo3(quest.text("QST_" .. cfg.key .. "_GOODS"), cfg.amount, fine, BanDays, cfg.value)
  end
  cfg.cleanUp = function(self) self:freeIllegalCargo() end
  -- Arriving is not enough: customs decides.
  cfg.arrive = function() return false end
  local q = quest.journey(cfg)
  local stops = cfg.stops or 1
  local function atTarget(self, requirement)
    return self.LuaStep >= 1 and requirement == q.stop(self, stops)
  end
  function q.SmuggleSucceededAtObject(self, requirement)
    if atTarget(self, requirement) then q.complete(self) end
  end
  -- The host names the planet only where the conditional event waits for the smuggling, which
  -- these quests do not use: wherever customs find the goods, the deal is off.
  local function caught(self)
    if self.LuaStep >= 1 then q.fail(self) end
  end
  q.SmuggleFailedAtObject = caught
  q.SmuggleFailed = caught
  -- Earlier stops are waypoints.
  local arrived = q.PlayerArrivedAtObject
  function q.PlayerArrivedAtObject(self, requirement)
    if self.LuaStep < stops and requirement == q.stop(self, self.LuaStep) then
      self.LuaStep = self.LuaStep + 1
    elseif arrived then
      arrived(self, requirement)
    end
  end
  return q
end

return smuggling
