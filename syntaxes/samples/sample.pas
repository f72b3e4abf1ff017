{ Inventory: a small stock list. A begin in a comment opens nothing.

  A comment over several lines is one node: its blank line and its
  indentation come back as they were. }
program Inventory;

{$APPTYPE CONSOLE}

uses
  SysUtils, Classes;

type
  TItemKind = (ikPart, ikTool, ikOther);

  TItem = record
    Name: string;
    Count: Integer;
    Kind: TItemKind;
  end;

  TStock = class(TObject)
  private
    FItems: array of TItem;
  public
    procedure Add(const AName: string; ACount: Integer);
    function Describe(const Item: TItem): string;
  end;

  TStockClass = class of TStock;
  EStock = class(Exception);
  TCounter=class
    Total: Integer;
  end;
  TPoint = object
    X, Y: Integer;
  end;

procedure TStock.Add(const AName: string; ACount: Integer);
var
  I: Integer;
begin
  (* try to find the item first; end of story; a } here ends nothing *)
  for I := 0 to High(FItems) do
    if FItems[I].Name = AName then
    begin
      Inc(FItems[I].Count, ACount);
      Exit;
    end;
  SetLength(FItems, Length(FItems) + 1);
  FItems[High(FItems)].Name := AName; // begin here would not count
  FItems[High(FItems)].Count := ACount;
end;

function TStock.Describe(const Item: TItem): string;
begin
  case Item.Kind of
    ikPart: Result := 'part';
    ikTool: Result := 'tool of the trade';
  else
    Result := 'it''s other: begin';
  end;
  Result := Item.Name + ' (' + Result + ')';
end;

var
  Stock: TStock;
  N: Integer;
begin
  Stock := TStock.Create;
  try
    N := 0;
    repeat
      Stock.Add('bolt', 10);
      Inc(N);
    until N >= 3;
  finally
    Stock.Free;
  end;
end.
