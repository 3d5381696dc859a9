-- Passengers taken aboard at the start planet and set down at the last stop; their mood costs
-- a tenth of the reward each time it sinks too low.
local quest = require "lib.quest"

local passengers = {}

function passengers.new(cfg)
  cfg.types = cfg.types or { Quill.PassengerTransport }
  cfg.cancel = "QST_PASSENGERS_CANCELED"
  cfg.amount = cfg.seats
  cfg.needs = function(self) self:requireFreePassengerSeats(cfg.seats) end
  -- No save keeps the mood below which the passengers complain.
  cfg.carry = function(self) self:setPassengerMoodThreshold(cfg.mood or 0.3) end
  cfg.start = function(self) return self:addRequiredPassengers() end
  cfg.cleanUp = function(self) self:removeAddedPassengers() end
  return quest.journey(cfg)
end

return passengers
