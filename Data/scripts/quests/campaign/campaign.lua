-- The campaign's opening: it hands the story to its first chapter at once.
local quest = require "lib.quest"

function InitScriptBaseValues(self)
  self:setType(Quill.Campaign)
  self:setName(quest.text("QST_CAMPAIGN_TITLE"))
  self:setDescription(quest.text("QST_CAMPAIGN_TEXT"))
end

function KickOffScript(self)
  self.LuaStep = 1
  Quill.AddQuestToQuestlog("campaign1.lua", self:getRandomNumber(1, 1000000))
  self:questSuccess()
end
