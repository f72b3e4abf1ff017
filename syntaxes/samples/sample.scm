;; Tree utilities. A parenthesis in a comment ( opens nothing.
(define (tree-insert tree key)
  ;; Inserts key into a binary search tree made of (key left right) lists.
  (cond ((null? tree) (list key '() '()))
        ((< key (car tree))
         (list (car tree) (tree-insert (cadr tree) key) (caddr tree)))
        (else
         (list (car tree) (cadr tree) (tree-insert (caddr tree) key)))))

#| A block comment: (define (broken ) stays a comment
   across lines. |#
(define (tree->string tree)
  (if (null? tree)
      "()"
      (string-append "(" (number->string (car tree)) " "
                     (tree->string (cadr tree)) ")")))

(define open-paren #\()
(define greeting "a string with ) and ; inside
spanning two lines")
