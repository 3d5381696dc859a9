-- A campaign chapter: a chain of legs (fly to a planet, carry goods, fight a ship) with a
-- story popup at each, then the next chapter joins the quest log. LuaStep counts the legs'
-- steps as the campaign's saves know them; CustomInt1 is 1 while a deliver leg's goods are aboard,
-- and CustomInt3 is 1 from the arrival that asks for a fight leg's fight until that fight ends.
-- A deliver leg's goods take their hold space when the leg begins; a hold without room for them
-- makes the leg wait, with a message, until the room is there. The legs' planets and the enemy of a fight leg (the
-- chapter's only traveller) are asked for by their place: the host picks the planets and spawns
-- the enemy again, under new ids, whenever the chapter comes back to its system or is loaded.

local quest = require "lib.quest"

local chapter = {}

local Won = { [0] = true, [2] = true }  -- PlayerWonByDiplomacy, EnemyShipDestroyed
local EnemyFled = 5

-- cfg: part (1..6), legs = { {step = n, kind = "visit"|"deliver"|"fight", amount = .., ship = ..,
-- arms = {turret, cannon, torpedo, hacking, shield}, stores = n (the enemy keeps n ammunition
-- stores), chased = true (an enemy that flees is beaten too)} ... }, reward, next (path of the next
-- chapter) or finale = true.
function chapter.new(cfg)
  local q = {}
  local key = "CMP" .. cfg.part
  local function id(part) return "QST_" .. key .. "_" .. part end
  local function t(part) return quest.text(id(part)) end
  -- The leg of the current step; a step between two legs (older saves were put back a step or
  -- two before a fight) belongs to the leg after it.
  local function legIndex(self)
    for i, leg in ipairs(cfg.legs) do
      if leg.step >= self.LuaStep then return i, leg end
    end
  end
  -- The id of the first leg's planet requirement, from this pick of the requirements.
  local first = -1
  local function planetOf(self, i) return first + i - 1 end

  -- A leg's planet by name; a save older than the kept names, continued away, leaves only the
  -- system's name, which the chapters' sentences read in every language.
  local function planetName(self, i)
    local name = self:getPlanetName(planetOf(self, i))
    if name == quest.UNKNOWN_NAME then return self:getInitSystemName() end
    return name
  end

  local function legValues(self) return { PLANET = planetName(self, (legIndex(self)) or 1) } end
  local function legText(self, part) return quest.fill(t(part), legValues(self)) end

  -- The chapter's story, and once it runs the current leg with its planet: a popup is not saved,
  -- so after a load the quest log is where the player reads where to go next.
  local function describe(self)
    local i = self.LuaStep > 0 and legIndex(self)
    if i then
      self:setDescription(t("TEXT") .. "\n" .. legText(self, "LEG" .. i))
    else
      self:setDescription(t("TEXT"))
    end
  end

  -- A leg's story tells of a ban at its planet: no course leads there until it ends.
  local function banNote(self, part)
    local i = string.match(part, "^LEG(%d+)$")
    if not i then return "" end
    local days = self:getPlanetBanDays(planetOf(self, tonumber(i)))
    if days <= 0 then return "" end
    local text = days >= 9999 and "QST_STOP_BANNED_FOR_GOOD" or "QST_STOP_BANNED"
    return { "\n", quest.compose(text, { PLANET = planetName(self, tonumber(i)), DAYS = math.ceil(days) }) }
  end

  local function story(self, part)
    self:showComposedMessage(quest.compose(id("TITLE")), { quest.compose(id(part), legValues(self)), banNote(self, part) })
  end

  -- The goods of the deliver leg i come aboard, or the leg waits for their room.
  local function load(self, i)
    self:clearConditionalEvent()
    self:requireFreeCargoSpace(cfg.legs[i].amount)
    if self:blockRequiredCargo() then
      self.CustomInt1 = 1
      return true
    end
    self.CustomInt1 = 0
    self:addEventConditionFreeCargo(cfg.legs[i].amount)
    return false
  end

  local function waitForRoom(self, i)
    self:showComposedMessage(quest.compose(id("TITLE")),
      quest.compose("QST_CHAPTER_HOLD_FULL", { PLANET = planetName(self, i), AMOUNT = cfg.legs[i].amount }))
  end

  -- The story of leg i as it begins: a deliver leg's once its goods are aboard.
  local function begin(self, i)
    if cfg.legs[i].kind == "deliver" and not load(self, i) then
      waitForRoom(self, i)
    else
      story(self, "LEG" .. i)
    end
    describe(self)
    if cfg.legs[i].kind == "fight" then q.arm(self, i) end
  end

  local function advance(self, i)
    -- The goods are handed over here.
    if cfg.legs[i].kind == "deliver" then
      self:unblockCargoSpace()
      self.CustomInt1 = 0
    end
    local following = cfg.legs[i + 1]
    if following then
      self.LuaStep = following.step
      begin(self, i + 1)
      return
    end
    self:unblockCargoSpace()
    self:removeAllSolarTravelers()
    self:givePlayerMoney(cfg.reward)
    story(self, "DONE")
    if cfg.finale then
      Quill.UnlockReward(Quill.FinishedCampaign)
    else
      Quill.AddQuestToQuestlog(cfg.next, self:getRandomNumber(1, 1000000))
    end
    self:questSuccess()
  end

  function q.arm(self, i)
    local arms = cfg.legs[i].arms or { 0.6, 0.4, 0.3, 0.2, 0.3 }
    local id = self:spawnSolarTraveller(cfg.legs[i].ship or 3, unpack(arms, 1, 5))
    if id < 0 then return end
    if cfg.legs[i].stores then self:solarTravellerKeepAmmunitionStores(id, cfg.legs[i].stores) end
    self:solarTravellerSetName(id, t("ENEMY"))
    self:solarTravellerSetQuoteType(id, Quill.PirateQuotes)
    self:solarTravellerSetToOrbit(id, planetOf(self, i))
  end

  -- The arrival's save is made as the ship docks, before the fight it asks for, and nothing is
  -- saved in a fight: a chapter loaded with its fight asked for asks again, and the fight begins as
  -- the loaded game runs.
  local function askForFight(self)
    self.CustomInt3 = 1
    self:triggerFightWithSolarTraveller(self:getSolarTraveller(0))
  end

  function q.InitScriptRequirements(self)
    self.CampaignPart = cfg.part
    first = -1
    -- Only rings the player has researched: a chapter never sends anyone where no course leads.
    for i = 1, #cfg.legs do
      local id = self:requireRandomPlanet(-1, -1, -1, -1, true, false)
      if i == 1 then first = id end
    end
  end

  function q.InitScriptBaseValues(self)
    self:setType(Quill.Campaign)
    self:setName(t("TITLE"))
    describe(self)
  end

  function q.KickOffScript(self)
    self.LuaStep = cfg.legs[1].step
    begin(self, 1)
  end

  -- The hold has room for the waiting goods.
  function q.ConditionalEvent(self)
    local i, leg = legIndex(self)
    if not i or leg.kind ~= "deliver" or self.CustomInt1 == 1 then return end
    if load(self, i) then story(self, "LEG" .. i) end
  end

  -- A waiting leg waits for its room again. A deliver leg saved before the chapters kept
  -- CustomInt1 gives back what space it held and takes it again as its goods. A fight leg whose
  -- enemy the load did not bring back (the host clears chapter 6's on the way to it) arms again.
  function q.ReloadScript(self)
    local i, leg = legIndex(self)
    if i and leg.kind == "fight" then
      if self:getSolarTraveller(0) < 0 then q.arm(self, i) end
      if self.CustomInt3 == 1 then askForFight(self) end
      return
    end
    if not i or leg.kind ~= "deliver" or self.CustomInt1 == 1 then return end
    self:unblockCargoSpace()
    load(self, i)
  end

  function q.PlayerArrivedAtObject(self, requirement)
    local i, leg = legIndex(self)
    if not i or requirement ~= planetOf(self, i) then return end
    if leg.kind == "deliver" and self.CustomInt1 ~= 1 then
      -- No goods, no delivery: the leg waits for them.
      if not load(self, i) then return waitForRoom(self, i) end
      story(self, "LEG" .. i)
      return
    end
    if leg.kind == "fight" then
      askForFight(self)
    else
      advance(self, i)
    end
  end

  -- Only the fight against the leg's own enemy counts: the host passes -1 as the enemy of any other
  -- (a pirate met on the way).
  function q.SpaceFightFinished(self, result, enemy)
    local i, leg = legIndex(self)
    if not i or leg.kind ~= "fight" or enemy < 0 then return end
    self.CustomInt3 = 0
    if Won[result] or (leg.chased and result == EnemyFled) then
      self:removeAllSolarTravelers()
      advance(self, i)
    end
  end

  -- The campaign never fails for good: a cancelled chapter starts again.
  function q.QuestCanceled(self)
    self:unblockCargoSpace()
    self:removeAllSolarTravelers()
    Quill.AddQuestToQuestlog("campaign" .. cfg.part .. ".lua", self:getRandomNumber(1, 1000000))
    self:questFail()
  end
  -- A chapter whose hold space the ship lost starts again too.
  q.QuestFailed = q.QuestCanceled

  return q
end

return chapter
