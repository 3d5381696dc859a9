-- Goods no customs officer may see: aboard from the start, paid when a scan at the target
-- planet misses them, lost (and the quest failed) when a scan there finds them.
local quest = require "lib.quest"

local smuggling = {}

function smuggling.new(cfg)
  cfg.types = cfg.types or { Quill.Smuggle }
  cfg.start = function(self)
    self:blockIllegalCargo2(quest.text("QST_" .. cfg.key .. "_GOODS"), cfg.amount, cfg.value)
    return true
  end
  cfg.cleanUp = function(self) self:freeIllegalCargo() end
  -- Arriving is not enough: customs decides.
  cfg.arrive = function() return false end
  local q = quest.journey(cfg)
  local stops = cfg.stops or 1
  local function atTarget(self, requirement)
    return self.LuaStep >= 1 and requirement == self.CustomInt1 + stops - 1
  end
  function q.SmuggleSucceededAtObject(self, requirement)
    if atTarget(self, requirement) then q.complete(self) end
  end
  function q.SmuggleFailedAtObject(self, requirement)
    if atTarget(self, requirement) then q.fail(self) end
  end
  -- Earlier stops are waypoints.
  local arrived = q.PlayerArrivedAtObject
  function q.PlayerArrivedAtObject(self, requirement)
    if self.LuaStep < stops and requirement == self.CustomInt1 + self.LuaStep - 1 then
      self.LuaStep = self.LuaStep + 1
    elseif arrived then
      arrived(self, requirement)
    end
  end
  return q
end

return smuggling
