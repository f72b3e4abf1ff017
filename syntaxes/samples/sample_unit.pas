{ Stock counts as a unit: its interface, implementation, initialization and finalization
  sections hold what follows them, and "end." closes the last one. }
unit StockCount;

interface

type
  TCountEvent = procedure(Count: Integer) of object;

procedure Add(Count: Integer);
function Total: Integer;

implementation

var
  Sum: Integer;

procedure Add(Count: Integer);
begin
  Sum := Sum + Count;
end;

function Total: Integer;
begin
  Result := Sum;
end;

initialization
  Sum := 0;

finalization
  Sum := -1;

end.
