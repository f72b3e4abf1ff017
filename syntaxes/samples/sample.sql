-- Inventory: a small stock list. A BEGIN in a comment opens nothing.
\echo Loading the tables of "the 'stock' sample"

/* Tables. A block comment with an END
   spans two lines and closes nothing. */
CREATE TABLE item (
  id      INTEGER PRIMARY KEY,
  name    VARCHAR(40) NOT NULL,
  kind    VARCHAR(10) DEFAULT 'other',
  count   INTEGER NOT NULL CHECK (count >= 0)
);

CREATE TABLE "stock log" (
  item_id INTEGER REFERENCES item (id),
  delta   INTEGER,
  note    TEXT,
  at      TIMESTAMP DEFAULT now()
);

COMMENT ON TABLE item IS 'One row an item;
  a string over two lines stays one node.';

INSERT INTO item (id, name, kind, count) VALUES
  (1, 'hammer', 'tool', 2),
  (2, 'bolt', 'part', 40),
  (3, 'it''s a begin; not a block', 'other', 1);

SELECT name,
       CASE kind WHEN 'tool' THEN 'tool of the trade' ELSE 'other' END AS label
  FROM item
 WHERE count > 0 AND name IN ('hammer', 'bolt')
 ORDER BY name;

create or replace function add_item(p_name text, p_count integer)
returns integer
language plpgsql
as $$
declare
  v_count integer;
begin
  select count into v_count from item where name = p_name;
  if v_count is null then
    insert into item (id, name, count)
    values ((select coalesce(max(id), 0) + 1 from item), p_name, p_count);
    v_count := p_count;
  else
    update item set count = count + p_count where name = p_name;
    v_count := v_count + p_count;
  end if;
  insert into "stock log" (item_id, delta, note)
  values ((select id from item where name = p_name), p_count, 'added: end of story');
  return v_count;
end;
$$;

Create Or Replace Function countdown(n integer)
Returns void
Language plpgsql
As $$
Declare
  i integer := n;
Begin
  Loop
    Exit When i = 0;
    Raise Notice 'left: %', i;
    i := i - 1;
  End Loop;
  Case
    When n > 10 Then
      Raise Notice 'a long countdown';
    Else
      Raise Notice 'a short one';
  End Case;
End;
$$;

BEGIN;
UPDATE item SET count = count - 1 WHERE name = 'bolt';
COMMIT;
