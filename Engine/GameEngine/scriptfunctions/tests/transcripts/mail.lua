-- scripttest: --frames 5
-- Mail has no service on this platform: every function answers a fixed empty
-- result (nil and no result told apart), and only the mailbox and
-- address-type words, in any case, choose between an empty answer and nil.
local function show(label, ...)
  local parts = { label, "->", select('#', ...) .. ":" }
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == "table" then
      local count = 0
      for _ in pairs(v) do count = count + 1 end
      v = "table of " .. count
    elseif type(v) == "string" then
      v = '"' .. v .. '"'
    end
    parts[#parts + 1] = tostring(v)
  end
  print(table.concat(parts, " "))
end

local calls = {
  { "MailInit()", function() return MailInit() end },
  { "MailInit('a', 7)", function() return MailInit("a", 7) end },
  { "MailBeginSession()", function() return MailBeginSession() end },
  { "MailEndSession()", function() return MailEndSession() end },
  { "MailGetAllContactIDs()", function() return MailGetAllContactIDs() end },
  { "MailGetContactName(1)", function() return MailGetContactName(1) end },
  { "MailGetContactProps(1)", function() return MailGetContactProps(1) end },
  { "MailGetContactAddressType(1)", function() return MailGetContactAddressType(1) end },
  { "MailCreateEmail('public_email')", function() return MailCreateEmail("public_email") end },
  { "MailCreateEmail('Console_Email')", function() return MailCreateEmail("Console_Email") end },
  { "MailCreateEmail('Console_App')", function() return MailCreateEmail("Console_App") end },
  { "MailCreateEmail('email')", function() return MailCreateEmail("email") end },
  { "MailCreateEmail()", function() return MailCreateEmail() end },
  { "MailSetEmailSubject(0, 'Hi')", function() return MailSetEmailSubject(0, "Hi") end },
  { "MailSetEmailText(0, 'Hello')", function() return MailSetEmailText(0, "Hello") end },
  { "MailAddEmailRecipient(0, 1)", function() return MailAddEmailRecipient(0, 1) end },
  { "MailAddEmailFileAttachment(0, 'notes.txt')", function() return MailAddEmailFileAttachment(0, "notes.txt") end },
  { "MailCanBeSent(0)", function() return MailCanBeSent(0) end },
  { "MailSendAllEmails()", function() return MailSendAllEmails() end },
  { "MailCheckMailboxEmail('inbox')", function() return MailCheckMailboxEmail("inbox") end },
  { "MailCheckMailboxEmail('drafts')", function() return MailCheckMailboxEmail("drafts") end },
  { "MailGetNumMailboxEmails('inbox')", function() return MailGetNumMailboxEmails("inbox") end },
  { "MailGetNumMailboxEmails('outbox', 'console_app', true)",
    function() return MailGetNumMailboxEmails("outbox", "console_app", true) end },
  { "MailGetMailboxEmailIDs('INBOX')", function() return MailGetMailboxEmailIDs("INBOX") end },
  { "MailGetMailboxEmailIDs('Outbox', 'public_email')", function() return MailGetMailboxEmailIDs("Outbox", "public_email") end },
  { "MailGetMailboxEmailIDs('drafts')", function() return MailGetMailboxEmailIDs("drafts") end },
  { "MailGetMailboxEmailIDs('public_email')", function() return MailGetMailboxEmailIDs("public_email") end },
  { "MailGetMailboxEmailSubject('inbox', 3)", function() return MailGetMailboxEmailSubject("inbox", 3) end },
  { "MailGetMailboxEmailText('inbox', 3)", function() return MailGetMailboxEmailText("inbox", 3) end },
  { "MailGetMailboxEmailNumAttachments('inbox', 3)", function() return MailGetMailboxEmailNumAttachments("inbox", 3) end },
  { "MailSaveMailboxEmailAttachmentAs('inbox', 3, 0, 'copy.txt')",
    function() return MailSaveMailboxEmailAttachmentAs("inbox", 3, 0, "copy.txt") end },
  { "MailDeleteMailboxEmail('outbox', 3)", function() return MailDeleteMailboxEmail("outbox", 3) end },
}
for _, call in ipairs(calls) do
  show(call[1], call[2]())
end
-- Each call makes a new table.
print("new tables: " .. tostring(MailGetAllContactIDs() ~= MailGetAllContactIDs()))
EngineQuit()
