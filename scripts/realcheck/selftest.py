"""Checks of the checkers that need no installed tool: pairs of sources that mean the same, or
not, as a re-indent could leave them. Run by `realcheck.py --selftest` (and `make realcheck`)."""

import lexers
import markup


def _items(read, text):
    return [i[:2] for i in read(text.encode("latin-1") if read in _BYTES else text)]


_BYTES = {markup.xml_items, markup.html_items, markup.json_items}

# (what, reader, source, written, same meaning)
CASES = [
    ("C: indentation", lexers.c_tokens, "int f() {\nreturn 1;\n}\n", "int f() {\n    return 1;\n}\n", True),
    ("C: CR LF", lexers.c_tokens, "int x;\n", "int x;\r\n", True),
    ("C: comment indentation", lexers.c_tokens, "/*\n * a\n */\n", "/*\n    * a\n    */\n", True),
    ("C: a macro cut at its brace", lexers.c_tokens, "#define F() { g(); }\nx;\n",
     "#define F() {\n    g(); }\nx;\n", False),
    ("C: a continued macro re-indented", lexers.c_tokens, "#define F() \\\n g()\n",
     "#define F() \\\n        g()\n", True),
    ("C: a string's blanks", lexers.c_tokens, 'char *s = "a  b";\n', 'char *s = "a b";\n', False),
    ("C: an operator split", lexers.c_tokens, "p->q;\n", "p-\n>q;\n", False),
    ("C: a blank before a directive", lexers.c_tokens, "#if X\n#endif\n", "  #if X\n  #endif\n", True),
    ("Rust: a multi-line string re-indented", lexers.rust_tokens, 'let s = "a\n b";\n',
     'let s = "a\n     b";\n', False),
    ("Rust: raw strings and lifetimes", lexers.rust_tokens,
     "fn f<'a>(x: &'a str) { let c = 'x'; r#\"q\"# }\n",
     "fn f<'a>(x: &'a str) {\n    let c = 'x';\n    r#\"q\"#\n}\n", True),
    ("Rust: a continued string re-indented", lexers.rust_tokens, 'let s = "a \\\n  b";\n',
     'let s = "a \\\n        b";\n', True),
    ("Rust: an escaped backslash ends a line", lexers.rust_tokens, 'let s = "a \\\\\n  b";\n',
     'let s = "a \\\\\n        b";\n', False),
    ("Rust: nested comments", lexers.rust_tokens, "/* a /* b */ c */ x\n", "/* a /* b */ c */\n x\n", True),
    ("Pascal: case of words", lexers.pascal_tokens, "BEGIN x := 1; END.\n", "begin\n  x := 1;\nend.\n", True),
    ("Pascal: a stray character", lexers.pascal_tokens, "begin end.\n", "begin\n!(@_@)!\nend.\n", False),
    ("Pascal: a string", lexers.pascal_tokens, "s := 'a  b';\n", "s := 'a b';\n", False),
    ("SQL: a dollar-quoted body re-indented", lexers.sql_tokens,
     "CREATE FUNCTION f() AS $$\nBEGIN\nRETURN 1;\nEND\n$$ LANGUAGE plpgsql;\n",
     "CREATE FUNCTION f() AS $$\n    BEGIN\n        RETURN 1;\n    END\n$$ LANGUAGE plpgsql;\n", True),
    ("SQL: a string in a body", lexers.sql_tokens, "SELECT $$ 'a\nb' $$;\n", "SELECT $$ 'a\n  b' $$;\n", False),
    ("SQL: a psql command cut", lexers.sql_tokens, "\\echo a b \\quit\n", "\\echo a\nb \\quit\n", False),
    ("XML: re-indented elements", markup.xml_items, "<a>\n<b>x  y</b>\n</a>\n", "<a>\n    <b>x y</b>\n</a>\n", True),
    ("XML: a blank before the declaration", markup.xml_items, '<?xml version="1.0"?>\n<a/>\n',
     ' <?xml version="1.0"?>\n<a/>\n', None),
    ("XML: preserved text", markup.xml_items, '<a xml:space="preserve">x\ny</a>',
     '<a xml:space="preserve">x\n  y</a>', False),
    ("HTML: blanks between blocks", markup.html_items, "<div><p>a</p></div>",
     "<div>\n  <p>\n    a\n  </p>\n</div>\n", True),
    ("HTML: a blank before a comma", markup.html_items, "<p>x <b>bold</b>, y</p>",
     "<p>x <b>\nbold\n</b>, y</p>", False),
    ("HTML: a no-break space is no blank", markup.html_items, "<p>a\xa0<b>b</b></p>",
     "<p>a\xa0\n<b>b</b></p>", False),
    ("HTML: pre", markup.html_items, "<pre>a\nb</pre>", "<pre>a\n  b</pre>", False),
    ("JSON: layout", markup.json_items, '{"a": [1, 2]}', '{\n  "a": [\n    1,\n    2\n  ]\n}', True),
    ("JSON: a string", markup.json_items, '{"a": "x y"}', '{"a": "x  y"}', False),
]


def main():
    failed = 0
    for what, read, source, written, same in CASES:
        a = _items(read, source)
        try:
            b = _items(read, written)
        except (lexers.LexError, markup.MarkupError):
            b = None
        # None: the written text must not read at all.
        ok = (b is None) if same is None else ((a == b) == same)
        if not ok:
            failed += 1
            print("selftest: %s: expected %s\n  %r\n  %r" % (what, same, a, b))
    print("selftest: %d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0
