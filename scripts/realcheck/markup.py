"""What XML, HTML and JSON files mean, as lists of (kind, text, line) items.

XML: expat's events. Attribute values and processing instructions stay exact (expat has already
normalised attribute blanks as the standard says); text between tags compares with its runs of
blanks made one and its ends trimmed, and blank-only text drops out, except under
xml:space="preserve", where text stays exact.

HTML: the parser's events with the white space a browser shows: a run of blanks is one space,
and none at all next to a block-level tag; text in <pre> and <textarea> stays exact, scripts and
styles compare line by line without each line's indentation.

JSON: the parsed value, objects as their key-value lists in file order.
"""

import html.parser
import json
import re
import xml.parsers.expat

from lexers import comment_text


class MarkupError(Exception):
    pass


def _collapse(text):
    return " ".join(text.split())


# HTML's white space is these five; a no-break space is a letter of its word.
_HTML_BLANKS = " \t\n\r\f"


def xml_items(data):
    out = []
    text = []
    preserve = [False]
    parser = xml.parsers.expat.ParserCreate()
    parser.ordered_attributes = True

    def line():
        return parser.CurrentLineNumber

    def flush():
        if not text:
            return
        joined = "".join(text)
        text.clear()
        if preserve[-1]:
            out.append(("text", joined, line()))
        elif joined.strip():
            out.append(("text", _collapse(joined), line()))

    def start(name, attrs):
        flush()
        pairs = list(zip(attrs[::2], attrs[1::2]))
        space = dict(pairs).get("xml:space")
        preserve.append(preserve[-1] if space is None else space == "preserve")
        out.append(("start", name + "".join(' %s="%s"' % p for p in pairs), line()))

    def end(name):
        flush()
        preserve.pop()
        out.append(("end", name, line()))

    def comment(data):
        flush()
        out.append(("comment", comment_text(data), line()))

    def pi(target, data):
        flush()
        out.append(("pi", target + " " + data, line()))

    def decl(version, encoding, standalone):
        out.append(("decl", "%s %s %s" % (version, encoding, standalone), line()))

    def doctype(name, sysid, pubid, internal):
        flush()
        out.append(("doctype", "%s %s %s" % (name, sysid, pubid), line()))

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text.append
    parser.CommentHandler = comment
    parser.ProcessingInstructionHandler = pi
    parser.XmlDeclHandler = decl
    parser.StartDoctypeDeclHandler = doctype
    try:
        parser.Parse(data, True)
    except xml.parsers.expat.ExpatError as e:
        raise MarkupError("line %d: %s" % (e.lineno, xml.parsers.expat.ErrorString(e.code)))
    flush()
    return out


# Elements next to which white space shows nothing (outside any line of text).
_BLOCK = set(
    """html head body title meta link base script style noscript div p h1 h2 h3 h4 h5 h6 ul ol
    li dl dt dd table thead tbody tfoot tr td th caption colgroup col pre blockquote form
    fieldset legend hr br section article nav header footer aside main figure figcaption
    address center frameset frame iframe option select optgroup textarea details summary
    menu dir""".split()
)
_EXACT = {"pre", "textarea"}
_CODE = {"script", "style"}


class _HtmlEvents(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []
        self.open = []  # the exact and code elements we are in
        self.space = False  # a blank is pending before the next word
        self.fresh = True  # nothing shown since the last block-level tag

    def _line(self):
        return self.getpos()[0]

    def _tag(self, name):
        if name in _BLOCK:
            self.space, self.fresh = False, True

    def handle_starttag(self, tag, attrs):
        self._tag(tag)
        self.out.append(("start", tag + "".join(" %s=%r" % a for a in attrs), self._line()))
        if tag in _EXACT or tag in _CODE:
            self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        self._tag(tag)
        self.out.append(("start", tag + "".join(" %s=%r" % a for a in attrs) + "/", self._line()))

    def handle_endtag(self, tag):
        if tag in self.open:
            del self.open[len(self.open) - 1 - self.open[::-1].index(tag) :]
        self._tag(tag)
        self.out.append(("end", tag, self._line()))

    def handle_data(self, data):
        if self.open and self.open[-1] in _EXACT:
            self.out.append(("pre", data, self._line()))
            self.fresh = False
            return
        if self.open and self.open[-1] in _CODE:
            self.out.append(("code", comment_text(data).strip("\n"), self._line()))
            return
        words = [w for w in re.split("[%s]+" % _HTML_BLANKS, data) if w]
        if data[:1] in tuple(_HTML_BLANKS) and not self.fresh:
            self.space = True
        for i, word in enumerate(words):
            if self.space:
                self.out.append(("space", "", self._line()))
            self.out.append(("word", word, self._line()))
            self.space = i + 1 < len(words)
            self.fresh = False
        if words and data[-1:] in tuple(_HTML_BLANKS):
            self.space = True

    def handle_comment(self, data):
        self.out.append(("comment", comment_text(data), self._line()))

    def handle_decl(self, decl):
        self.out.append(("decl", _collapse(decl), self._line()))

    def handle_pi(self, data):
        self.out.append(("pi", data, self._line()))

    def unknown_decl(self, data):
        self.out.append(("decl", data, self._line()))


def html_items(data):
    parser = _HtmlEvents()
    parser.feed(data.decode("latin-1"))
    parser.close()
    return parser.out


def _json_walk(value, path, out):
    if isinstance(value, _Object):
        out.append(("object", path, 0))
        for key, item in value:
            _json_walk(item, path + "." + json.dumps(key), out)
        out.append(("end", path, 0))
    elif isinstance(value, list):
        out.append(("array", path, 0))
        for i, item in enumerate(value):
            _json_walk(item, "%s[%d]" % (path, i), out)
        out.append(("end", path, 0))
    else:
        out.append(("value", path + " = " + json.dumps(value), 0))


class _Object(list):
    pass


def json_items(data):
    try:
        value = json.loads(data, object_pairs_hook=_Object)
    except (ValueError, UnicodeDecodeError) as e:
        raise MarkupError(str(e))
    out = []
    _json_walk(value, "$", out)
    return out
