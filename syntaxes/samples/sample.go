// Package inventory keeps a small stock list. A brace in a comment { opens nothing.
package inventory

import (
	"errors"
	"fmt"
	"sort"
	"strings"
)

/* Kinds of items. A block comment with a brace }
   spans two lines and closes nothing. */
type Kind int

const (
	Tool Kind = iota
	Part
	Other
)

// Item is one line of the stock list.
type Item struct {
	Name  string `json:"name"`
	Count int    `json:"count,omitempty"`
	Kind  Kind
}

var ErrMissing = errors.New("missing item: no { here")

const usage = `usage: stock [add|remove] NAME
  a raw string spans lines { and keeps "quotes" and \ as they are
`

// Stock holds items by name.
type Stock struct {
	items map[string]*Item
}

func NewStock() *Stock {
	return &Stock{items: make(map[string]*Item)}
}

func (s *Stock) Add(name string, count int) {
	if it, ok := s.items[name]; ok {
		it.Count += count
		return
	}
	s.items[name] = &Item{Name: name, Count: count}
}

func (s *Stock) Remove(name string) error {
	it, ok := s.items[name]
	if !ok {
		return fmt.Errorf("%w: %q", ErrMissing, name)
	}
	if it.Count > 1 {
		it.Count--
	} else {
		delete(s.items, name)
	}
	return nil
}

func kindName(k Kind) string {
	switch k {
	case Tool:
		return "tool of the trade"
	case Part:
		return "part \"}\" of a whole"
	default:
		return "other"
	}
}

func isBrace(r rune) bool {
	return r == '{' || r == '}' || r == '"' || r == '`'
}

func (s *Stock) Report() string {
	names := make([]string, 0, len(s.items))
	for name := range s.items {
		names = append(names, name)
	}
	sort.Strings(names)
	var b strings.Builder
	for _, name := range names {
		it := s.items[name]
		fmt.Fprintf(&b, "%-10s %3d %s\n", it.Name, it.Count, kindName(it.Kind))
	}
	return b.String()
}

func (s *Stock) Sizes() map[string][]int {
	return map[string][]int{"bolt": {4, 6}, "nut": {}}
}

func (s *Stock) Len() int { return len(s.items) }

func (s *Stock) Each(fn func(*Item) bool) {
	for _, it := range s.items {
		if !fn(it) {
			break
		}
	}
}
