-- Goods carried in the player's hold to one or more planets; the hold space stays blocked
-- until the last stop.
local quest = require "lib.quest"

local delivery = {}

function delivery.new(cfg)
  cfg.types = cfg.types or { Quill.CargoTransport }
  cfg.cancel = "QST_DELIVERY_CANCELED"
  cfg.lost = "QST_DELIVERY_LOST"
  cfg.needs = function(self) self:requireFreeCargoSpace(cfg.amount) end
  cfg.start = function(self) return self:blockRequiredCargo() end
  cfg.cleanUp = function(self) self:unblockCargoSpace() end
  return quest.journey(cfg)
end

return delivery
