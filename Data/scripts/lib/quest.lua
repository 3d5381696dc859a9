-- What every quest script shares: texts by identifier, the order of the host's functions, and
-- the journey to one or more required planets that every regular quest is built on.
--
-- A journey keeps its state where the save keeps it: LuaStep (0 offered, k = heading for stop k),
-- CustomDouble1 (what the passengers' mood took off the reward). Its stops are asked for by their
-- place in the journey, never by a kept id: the host picks them again, under new ids, whenever the
-- quest comes back to its system or is loaded.

local quest = {}

-- The functions a script hands to its host, in the order quest.handlers returns them.
quest.names = {
  "InitScriptRequirements", "InitScriptBaseValues", "InitSolarRequirements", "KickOffScript", "ReloadScript",
  "PlayerArrivedAtObject", "TimedEvent", "QuestCanceled", "LowPassengerMood", "SmuggleSucceededAtObject",
  "SmuggleFailedAtObject", "SpaceFightFinished", "MessageAccepted", "ArrivedAtRequiredSolarsystem",
  "SolarTravellerArrivedAtTarget", "QuestFailed", "SmuggleFailed", "TimedEventRemainingChanged",
}

-- The host's answer for a planet whose name it does not know.
quest.UNKNOWN_NAME = "RequirementIDNotFound!"
local Unknown = quest.UNKNOWN_NAME

function quest.text(identifier)
  return Quill.GetLocalizedString(identifier)
end

-- A text by its identifier with the values of its markers (words, numbers or such texts), for a
-- message (self:showComposedMessage): the host writes it in the shown language, and a message
-- still waiting at a save is written again in the language the game is continued in. A list of
-- such texts is written one after the other.
function quest.compose(identifier, values)
  return { id = identifier, values = values }
end

-- "%PLANET%" and the like replaced by values, numbers written as the game's language writes them
-- ("2,200"); unknown markers stay as they are.
function quest.fill(template, values)
  return (string.gsub(template, "%%(%u+)%%", function(key)
    local value = values[key]
    if value == nil then return "%" .. key .. "%" end
    if type(value) == "number" then return Quill.GetLocalizedNumber(value) end
    return tostring(value)
  end))
end

-- No list is built: a table grown one handler at a time was rebuilt five times for every offer.
local function handlersFrom(q, i)
  local name = quest.names[i]
  if name == nil then return end
  return q[name], handlersFrom(q, i + 1)
end

function quest.handlers(q)
  return handlersFrom(q, 1)
end

-- A journey quest. cfg: key (text identifiers QST_<key>_TITLE, _TEXT, _DONE, _FAIL), cancel (the
-- identifier of what the player reads on calling the job off, one per kind of job), lost (the same
-- for a job whose blocked hold space went with a destroyed room), types,
-- reward, days, stops (default 1), minRing/maxRing/trait for the planets, and the hooks
-- needs(self), start(self) -> ok, arrive(self, stop) -> done, cleanUp(self), and carry(self):
-- what an accepted quest holds that no save keeps, set at the start and again whenever the
-- quest is loaded (also away from its system, where the host runs no ReloadScript).
function quest.journey(cfg)
  -- Every field the journey sets, named up front so that the table is made at its size once
  -- instead of grown a field at a time for every offer; each is set below.
  local q = {
    stop = false, planetName = false, complete = false, fail = false, InitScriptRequirements = false,
    InitScriptBaseValues = false, KickOffScript = false, PlayerArrivedAtObject = false, TimedEvent = false,
    QuestCanceled = false, QuestFailed = false, LowPassengerMood = false, TimedEventRemainingChanged = false,
  }
  local stops = cfg.stops or 1
  local function id(part) return "QST_" .. cfg.key .. "_" .. part end
  local function t(part) return quest.text(id(part)) end

  -- The id of the first stop's planet requirement, from this pick of the requirements.
  local first = -1
  function q.stop(self, k) return first + k - 1 end

  -- A stop's name: the host keeps it from the quest's own system, also away and across a save;
  -- a save older than that, continued away, leaves only the system's name, in a text of its own.
  local function planetText(self, k)
    local name = self:getPlanetName(q.stop(self, k))
    if name ~= Unknown then return name end
    return quest.compose("QST_AWAY_PLANET", { SYSTEM = self:getInitSystemName() })
  end

  function q.planetName(self, k)
    local text = planetText(self, k)
    if type(text) == "string" then return text end
    return quest.fill(quest.text(text.id), text.values)
  end

  -- The markers' values; `name` gives a stop's name, as words or, for a message, as a text.
  local function values(self, name)
    name = name or q.planetName
    return {
      PLANET = name(self, stops),
      FIRST = name(self, 1),
      START = self:getStartingPlanetName(),
      REWARD = cfg.reward,
      AMOUNT = cfg.amount or 0,
      DAYS = cfg.days,
    }
  end

  -- The closing message, its text the one of that identifier.
  local function finish(self, identifier)
    if cfg.cleanUp then cfg.cleanUp(self) end
    self:clearTimer()
    local parts = values(self, planetText)
    self:showComposedMessage(quest.compose(id("TITLE"), parts), quest.compose(identifier, parts))
  end

  function q.complete(self)
    finish(self, id("DONE"))
    self:givePlayerMoney(math.max(0, cfg.reward - self.CustomDouble1))
    self:questSuccess()
  end

  local function failWith(self, identifier)
    finish(self, identifier)
    self:questFail()
  end

  function q.fail(self) failWith(self, id("FAIL")) end

  function q.InitScriptRequirements(self)
    first = -1
    for i = 1, stops do
      local id = self:requireRandomPlanet(cfg.minRing or -1, cfg.maxRing or -1, cfg.trait or -1)
      if i == 1 then first = id end
    end
    if cfg.needs then cfg.needs(self) end
  end

  -- Whole days left of the running deadline, as the mission list shows them.
  local function daysLeft(self) return math.ceil(self:getRemainingTimeToEvent()) end
  local shownDaysLeft = false

  -- The story, then what the player must know to make it in time: the deadline (once accepted,
  -- the days left) and, when there are several, every stop in order.
  local function describe(self)
    local deadline
    if self.LuaStep == 0 then
      deadline = quest.fill(quest.text("QST_DEADLINE"), values(self))
    else
      shownDaysLeft = daysLeft(self)
      deadline = quest.fill(quest.text("QST_DAYS_LEFT"), { DAYS = shownDaysLeft })
    end
    local lines = { quest.fill(t("TEXT"), values(self)), deadline }
    if stops > 1 then
      local names = {}
      for k = 1, stops do names[k] = q.planetName(self, k) end
      lines[3] = quest.fill(quest.text("QST_STOPS"), { STOPS = table.concat(names, ", ") })
    end
    return table.concat(lines, "\n")
  end

  function q.InitScriptBaseValues(self)
    if self.LuaStep >= 1 and cfg.carry then cfg.carry(self) end
    self:setType(unpack(cfg.types))
    self:setName(quest.fill(t("TITLE"), values(self)))
    self:setDescription(describe(self))
    -- An offer carries its deadline, so that the board can leave out what the ship cannot reach
    -- in time; accepting starts it anew.
    if self.LuaStep == 0 then self:setTimer(cfg.days) end
  end

  function q.KickOffScript(self)
    self.LuaStep = 1
    self:setTimer(cfg.days)
    self:setDescription(describe(self))
    if cfg.carry then cfg.carry(self) end
    if cfg.start and not cfg.start(self) then q.fail(self) end
  end

  function q.PlayerArrivedAtObject(self, requirement)
    local stop = self.LuaStep
    if stop < 1 or stop > stops or requirement ~= q.stop(self, stop) then return end
    if cfg.arrive and not cfg.arrive(self, stop) then return end
    if stop == stops then
      q.complete(self)
    else
      self.LuaStep = stop + 1
    end
  end

  function q.TimedEventRemainingChanged(self)
    if self.LuaStep >= 1 and daysLeft(self) ~= shownDaysLeft then self:setDescription(describe(self)) end
  end

  q.TimedEvent = q.fail
  -- The fail text tells of a deadline passed or a deal gone wrong; a job called off with days left
  -- says so.
  function q.QuestCanceled(self) failWith(self, cfg.cancel) end
  -- The host fails a quest whose blocked hold space the ship lost; the days left do not matter.
  function q.QuestFailed(self) failWith(self, cfg.lost or id("FAIL")) end

  function q.LowPassengerMood(self)
    self.CustomDouble1 = math.min(cfg.reward, self.CustomDouble1 + math.floor(cfg.reward / 10))
  end

  return q
end

return quest
