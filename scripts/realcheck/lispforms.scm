;; Prints what a Scheme source means to the reader: each top-level form as `write` gives it, so
;; that layout and comments drop out and string contents stay exact. Reads file names on
;; standard input, one a line; for each prints "FILE<TAB>name", one form a line as
;; "LINE<TAB>FORM" and "END" or "ERROR<TAB>reason". Bytes go in and out as Latin-1, one
;; character each, so that nothing is lost whatever the file's encoding.
(use-modules (ice-9 rdelim))

(define out (current-output-port))
(set-port-encoding! out "ISO-8859-1")
(set-port-conversion-strategy! out 'escape)
(set-port-encoding! (current-input-port) "ISO-8859-1")

(define (forms-of path)
  (let ((port (open-input-file path #:encoding "ISO-8859-1")))
    (let loop ((acc '()))
      (let ((form (read port)))
        (if (eof-object? form)
            (begin (close-port port) (reverse acc))
            (loop (cons (cons (+ 1 (port-line port)) form) acc)))))))

(let loop ()
  (let ((path (read-line)))
    (unless (eof-object? path)
      (display "FILE\t" out) (display path out) (newline out)
      (catch #t
        (lambda ()
          (for-each (lambda (entry)
                      (display (car entry) out) (display "\t" out)
                      (write (cdr entry) out) (newline out))
                    (forms-of path))
          (display "END" out) (newline out))
        (lambda (key . args)
          (display "ERROR\t" out)
          (write (cons key args) out)
          (newline out)))
      (force-output out)
      (loop))))
