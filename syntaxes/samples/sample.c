/* Word counter: reads standard input and prints the most frequent words.
   A brace in a comment { does not open a level. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#define MAX_WORDS 1024
/* A macro's braces neither nest nor cut it; each of its lines stays a line. */
#define SWAP(a, b) do {		\
	struct entry t = (a);		\
	(a) = (b); (b) = t;		\
} while (0)

struct entry {
  char word[64];
  int count;
};

static struct entry table[MAX_WORDS];
static int used = 0;

// Finds a word or adds it; the brace in this comment } closes nothing.
static struct entry *lookup(const char *word) {
  for (int i = 0; i < used; ++i) {
    if (strcmp(table[i].word, word) == 0) return &table[i];
  }
  if (used == MAX_WORDS) {
    fprintf(stderr, "table full: {%s}\n", word);
    return NULL;
  }
  strncpy(table[used].word, word, sizeof table[used].word - 1);
  return &table[used++];
}

static char closing(char open) {
  switch (open) {
    case '{': return '}';
    case '"': return '"';
    default: return ' ';
  }
}

int main(void)
{
  char word[64];
  int length = 0, c;
  while ((c = getchar()) != EOF) {
    if (isalnum(c) && length < 63) {
      word[length++] = (char)c;
    } else if (length > 0) {
      word[length] = '\0';
      struct entry *e = lookup(word);
      if (e) e->count++;
      length = 0;
    }
  }
  for (int i = 0; i < used; ++i) { printf("%s %d\n", table[i].word, table[i].count); }
  return closing('{') == '}' ? 0 : 1;
}
