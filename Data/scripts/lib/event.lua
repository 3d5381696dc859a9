-- The random-event pattern: a popup with one or two answers; each answer has its effect on the
-- ship, the crew or the purse, a line telling what happened, and ends the event.
--
-- Texts: EVT_<key>_TITLE, _TEXT, _A and _B (the answers), _OUTA and _OUTB (what follows).
-- CustomInt1 keeps the id of the question's popup.

local event = {}

event.names = { "InitScriptRequirements", "InitScriptBaseValues", "KickOffScript", "ReloadScript", "MessageAccepted" }

function event.handlers(e)
  local list = {}
  for i, name in ipairs(event.names) do list[i] = e[name] end
  return unpack(list, 1, #event.names)
end

local function text(key, part) return Quill.GetLocalizedString("EVT_" .. key .. "_" .. part) end

-- cfg: key, requires(self) (optional), outcomes = { answerA(self), answerB(self) } (B optional).
function event.choice(cfg)
  local e = {}

  function e.InitScriptRequirements(self)
    if cfg.requires then cfg.requires(self) end
  end

  function e.InitScriptBaseValues(self)
    self:setName(text(cfg.key, "TITLE"))
    self:setDescription(text(cfg.key, "TEXT"))
  end

  local function ask(self)
    local second = cfg.outcomes[2] and text(cfg.key, "B") or nil
    self.CustomInt1 = self:showMessage(text(cfg.key, "TITLE"), text(cfg.key, "TEXT"), text(cfg.key, "A"), second)
  end

  function e.KickOffScript(self)
    self.LuaStep = 1
    ask(self)
  end

  -- Popups are not saved: a question still open when the game was saved is asked again.
  function e.ReloadScript(self)
    if self.LuaStep == 1 then ask(self) end
  end

  function e.MessageAccepted(self, popup, button)
    if self.LuaStep ~= 1 or popup ~= self.CustomInt1 then return end
    local answer = button == 1 and cfg.outcomes[2] and 2 or 1
    self.LuaStep = 2
    cfg.outcomes[answer](self)
    Quill.PostNotification(text(cfg.key, answer == 1 and "OUTA" or "OUTB"))
    self:eventFinished()
  end

  return e
end

-- Effects the events share.
event.effects = {}

function event.effects.money(amount)
  return function(self) self:givePlayerMoney(amount) end
end

function event.effects.hull(share)
  return function() Quill.DamageShipHullPercentage(share) end
end

function event.effects.roomDirt(kind, amount)
  return function() Quill.IncreaseRoomTypeDirt(kind, amount, 1) end
end

function event.effects.roomDamage(kind, amount)
  return function() Quill.IncreaseRoomTypeDamage(kind, amount, 1) end
end

function event.effects.morale(count, amount)
  return function() Quill.DecreaseCrewMoral(count, amount) end
end

function event.effects.sickness(count, days)
  return function() Quill.MakeCrewSick(count, days) end
end

function event.effects.need(count, need, amount)
  return function() Quill.IncreaseCrewNeed(count, need, amount) end
end

function event.effects.cargo(good, amount)
  return function() Quill.AddCargoToPlayer(good, amount) end
end

function event.effects.none()
  return function() end
end

-- Several effects in a row.
function event.effects.all(...)
  local list = { ... }
  return function(self)
    for _, effect in ipairs(list) do effect(self) end
  end
end

return event
