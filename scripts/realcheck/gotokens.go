// Prints what a Go source means to the compiler: its tokens (semicolons the same whether
// written or inserted at a line end) and its comment groups as go/parser forms them, in order.
// Reads file names on standard input, one a line; for each prints "FILE name", one item a line
// as "LINE<TAB>KIND<TAB>TEXT" (TEXT quoted), and "END" or "ERROR<TAB>reason".
package main

import (
	"bufio"
	"fmt"
	"go/parser"
	"go/scanner"
	"go/token"
	"os"
	"sort"
	"strconv"
	"strings"
)

type item struct {
	offset int
	line   int
	kind   string
	text   string
}

// A comment's text without the blanks at each line's ends: the indentation a re-indent changes.
func commentText(s string) string {
	lines := strings.Split(strings.ReplaceAll(s, "\r", ""), "\n")
	for i, l := range lines {
		lines[i] = strings.TrimSpace(l)
	}
	return strings.Join(lines, "\n")
}

func items(name string) ([]item, error) {
	src, err := os.ReadFile(name)
	if err != nil {
		return nil, err
	}
	fset := token.NewFileSet()
	f, err := parser.ParseFile(fset, name, src, parser.ParseComments)
	if err != nil {
		return nil, err
	}
	var out []item
	file := fset.File(f.Pos())
	var s scanner.Scanner
	var scanErr error
	s.Init(file, src, func(pos token.Position, msg string) {
		if scanErr == nil {
			scanErr = fmt.Errorf("%s: %s", pos, msg)
		}
	}, 0)
	for {
		pos, tok, lit := s.Scan()
		if tok == token.EOF {
			break
		}
		text := lit
		switch {
		case tok == token.SEMICOLON:
			text = ";"
		case lit == "":
			text = tok.String()
		case tok == token.STRING && strings.HasPrefix(lit, "`"):
			text = strings.ReplaceAll(lit, "\r", "") // the compiler drops CRs of raw strings
		}
		p := file.Position(pos)
		out = append(out, item{p.Offset, p.Line, tok.String(), text})
	}
	if scanErr != nil {
		return nil, scanErr
	}
	for _, g := range f.Comments {
		var parts []string
		for _, c := range g.List {
			parts = append(parts, commentText(c.Text))
		}
		p := fset.Position(g.Pos())
		out = append(out, item{p.Offset, p.Line, "COMMENTS", strings.Join(parts, "\n")})
	}
	sort.SliceStable(out, func(i, j int) bool { return out[i].offset < out[j].offset })
	return out, nil
}

func main() {
	in := bufio.NewScanner(os.Stdin)
	in.Buffer(make([]byte, 1<<16), 1<<20)
	w := bufio.NewWriter(os.Stdout)
	defer w.Flush()
	for in.Scan() {
		name := in.Text()
		fmt.Fprintf(w, "FILE\t%s\n", name)
		list, err := items(name)
		for _, it := range list {
			fmt.Fprintf(w, "%d\t%s\t%s\n", it.line, it.kind, strconv.Quote(it.text))
		}
		if err != nil {
			fmt.Fprintf(w, "ERROR\t%s\n", strconv.Quote(err.Error()))
		} else {
			fmt.Fprintln(w, "END")
		}
		w.Flush()
	}
}
