-- Inventory: a small stock list. A "do" or "end" in a comment opens and closes nothing.

--[[ A long comment spans lines:
     function broken() do
   and nothing in it nests. ]]

local Stock = {}
Stock.__index = Stock

local USAGE = [[
usage: stock [add|remove] NAME
  a long string: if x then end does not nest
]]

local PATTERN = [=[ a "]]" inside stays long ]=]
local RAW = [==[ ]] and ]=] stay inside ]==]
local HINT = "two lines \
  kept as they are"

function Stock.new()
  return setmetatable({ items = {}, count = 0 }, Stock)
end

function Stock:add(name, count, kind)
  local item = self.items[name]
  if item then
    item.count = item.count + count
  else
    self.items[name] = { name = name, count = count, kind = kind or "other" }
    self.count = self.count + 1
  end
end

function Stock:remove(name)
  local item = self.items[name]
  if not item then
    return nil, "missing item: " .. name .. " (no end here)"
  elseif item.count > 1 then
    item.count = item.count - 1
  else
    self.items[name] = nil
    self.count = self.count - 1
  end
  return true
end

local function kindName(kind)
  if kind == "tool" then
    return 'tool of the trade'
  elseif kind == "part" then
    return "part 'end' of a whole"
  end
  return "other"
end

function Stock:names()
  local names = {}
  for name in pairs(self.items) do
    names[#names + 1] = name
  end
  table.sort(names, function(a, b) return a < b end)
  return names
end

function Stock:report()
  local lines = {}
  for _, name in ipairs(self:names()) do
    local item = self.items[name]
    lines[#lines + 1] = string.format("%-10s %3d %s", item.name, item.count, kindName(item.kind))
  end
  return table.concat(lines, "\n")
end

local function countdown(n)
  repeat
    print(n)
    n = n - 1
  until n == 0
  while n < 3 do n = n + 1 end
end

local function clamp(value,
                     low, high)
  if value < low then return low else return math.min(value, high) end
end

local stock = Stock.new()
stock:add("hammer", 2, "tool")
stock:add("bolt", 40, "part")
print(stock:remove("saw"))
print(stock:report(), #USAGE + #PATTERN + #RAW + #HINT)
countdown(clamp(3, 1, 5))
