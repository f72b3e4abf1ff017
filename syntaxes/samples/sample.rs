//! Inventory: a small stock list. A brace in a comment { opens nothing.

use std::collections::BTreeMap;
use std::fmt;

/* Kinds of items. A block comment with a brace }
   spans two lines and closes nothing. */
#[derive(Debug, Clone, Copy, PartialEq, Eq)]
pub enum Kind {
    Tool,
    Part,
    Other,
}

#[derive(Debug)]
pub struct Item<'a> {
    pub name: &'a str,
    pub count: u32,
    pub kind: Kind,
}

const USAGE: &str = r#"usage: stock [add|remove] NAME
  a raw string spans lines { and keeps "quotes" as they are"#;

const PATTERN: &str = r##"a "# inside" stays { raw"##;
/// Code in a doc comment: fn f() { /* ... */ }
const REPLACEMENT: char = '\u{FFFD}';
const ATTRIBUTE: &str = "#[derive(Debug)] {";
const DRIVE: &str = r"C:\";

pub struct Stock<'a> {
    items: BTreeMap<&'a str, Item<'a>>,
}

impl<'a> Stock<'a> {
    pub fn new() -> Self {
        Stock { items: BTreeMap::new() }
    }

    pub fn add(&mut self, name: &'a str, count: u32, kind: Kind) {
        let item = self.items.entry(name).or_insert(Item { name, count: 0, kind });
        item.count += count;
    }

    pub fn remove(&mut self, name: &str) -> Result<(), String> {
        match self.items.get_mut(name) {
            Some(item) if item.count > 1 => {
                item.count -= 1;
                Ok(())
            }
            Some(_) => {
                self.items.remove(name);
                Ok(())
            }
            None => Err(format!("missing item {name}: no {{ here")),
        }
    }

    pub fn longest<'b>(&'b self) -> Option<&'b Item<'a>> {
        self.items.values().max_by_key(|item| item.name.len())
    }
}

fn kind_name(kind: Kind) -> &'static str {
    match kind {
        Kind::Tool => "tool of the trade",
        Kind::Part => "part \"}\" of a whole",
        Kind::Other => "other",
    }
}

fn is_brace(c: char) -> bool {
    c == '{' || c == '}' || c == '"' || c == '\\'
}

impl fmt::Display for Stock<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        for item in self.items.values() {
            writeln!(f, "{:<10} {:>3} {}", item.name, item.count, kind_name(item.kind))?;
        }
        Ok(())
    }
}

fn main() {
    let mut stock = Stock::new();
    stock.add("hammer", 2, Kind::Tool);
    stock.add("bolt", 40, Kind::Part);
    if let Err(e) = stock.remove("saw") { eprintln!("{e}"); }
    println!("{stock}");
    println!("{}", USAGE.len() + PATTERN.len() + is_brace('x') as usize);
}
