;;; eglot-client.el --- Emacs's eglot against xmllinebreaks-compare --lsp -*- lexical-binding: t -*-

;; Started by the recipe of docs/editors.md: open a document, take the quick fix at the
;; diagnostic as eglot-code-actions does, then the fix-all action; open a second document of the
;; same folder with a lone CR, which Emacs does not count as a line end, and take the quick
;; fixes there; reload it; all with one server. Run with emacs --batch -Q -l eglot-client.el; the command comes in
;; XLB_SERVER, the recipes in XLB_DOCS, a scratch folder in XLB_FOLDER. Ends with status 0 when
;; all holds, else 1 with the reason.

(require 'package)
(package-initialize)
(require 'eglot)
(require 'cl-lib)
(require 'nxml-mode)

(defun xlb-fail (format-string &rest arguments)
  (message "eglot-client: %s" (apply #'format format-string arguments))
  (kill-emacs 1))

(defun xlb-wait (what predicate)
  "Reads the server's messages until PREDICATE holds, or fails saying WHAT was awaited."
  (let ((deadline (+ (float-time) 20)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (unless (funcall predicate)
      (xlb-fail "no %s in %s:\n%s" what (buffer-name) (buffer-string)))))

(defun xlb-recipe ()
  "The recipe's Lisp, the command's name made the path of the command under test."
  (with-temp-buffer
    (insert-file-contents (getenv "XLB_DOCS"))
    (goto-char (point-min))
    (search-forward "<!-- tried: eglot -->")
    (search-forward "```elisp\n")
    (let ((start (point)))
      (search-forward "```")
      (replace-regexp-in-string "\"xmllinebreaks-compare\""
                                (prin1-to-string (getenv "XLB_SERVER"))
                                (buffer-substring start (match-beginning 0)) t t))))

(defun xlb-servers ()
  (cl-loop for servers being the hash-values of eglot--servers-by-project
           sum (length servers)))

(defun xlb-open (name text)
  "Writes TEXT to NAME in the scratch folder and visits it as a user would."
  (let ((path (expand-file-name name (getenv "XLB_FOLDER")))
        (coding-system-for-write 'no-conversion))
    (write-region text nil path)
    (find-file path)
    (xlb-after-command)))

(defun xlb-after-command ()
  "What the command loop and Emacs's idle time would run: eglot-ensure connects after the
command, Flymake starts its check when idle."
  (run-hooks 'post-command-hook)
  (xlb-wait "eglot" (lambda () eglot--managed-mode))
  (flymake-start))

(defun xlb-diagnostics (count)
  (xlb-wait (format "%d diagnostics" count)
            (lambda () (= (length (flymake-diagnostics)) count))))

(defun xlb-first-diagnostic ()
  (car (sort (flymake-diagnostics)
             (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b))))))

(defun xlb-send-changes ()
  "What eglot does once Emacs is idle, which it never is in batch mode."
  (eglot--signal-textDocument/didChange))

(defun xlb-quick-fix ()
  "At the first diagnostic, the quick fix, as eglot-code-actions offers it there."
  (goto-char (flymake-diagnostic-beg (xlb-first-diagnostic)))
  (unless (= (line-number-at-pos (flymake-diagnostic-end (xlb-first-diagnostic)))
             (line-number-at-pos))
    (xlb-fail "the diagnostic at %d spans lines" (point)))
  (eglot-code-actions (point) nil "quickfix" t)
  (xlb-send-changes))

(defun xlb-fix-all ()
  (eglot-code-actions (point-min) nil "source.fixAll" t)
  (xlb-send-changes))

(defun xlb-expect-text (expected)
  (unless (equal (buffer-string) expected)
    (xlb-fail "buffer %s:\n%S\nexpected\n%S" (buffer-name) (buffer-string) expected)))

(condition-case failure
    (progn
      (eval (car (read-from-string (concat "(progn " (xlb-recipe) ")"))) t)
      (xlb-open "settings.xml"
                "<R>\n<VALID_ELEMENT TEXT=\"a\nb\"/>\n<INVALID_ELEMENT TEXT=\"c\td\"/>\n</R>\n")
      (xlb-diagnostics 2)
      (xlb-quick-fix)
      (xlb-diagnostics 1)
      (xlb-fix-all)
      (xlb-diagnostics 0)
      (xlb-expect-text
       "<R>\n<VALID_ELEMENT TEXT=\"a&#10;b\"/>\n<INVALID_ELEMENT TEXT=\"c&#9;d\"/>\n</R>\n")

      ;; Flymake drops a diagnostic that the protocol places after a lone CR (on a later line
      ;; than Emacs counts): the line feed comes first here.
      (xlb-open "lonecr.xml"
                "<R>\n<VALID_ELEMENT TEXT=\"p\nq\"/>\n<VALID_ELEMENT TEXT=\"x\ry\"/>\n</R>\n")
      (xlb-diagnostics 2)
      (unless (= (xlb-servers) 1)
        (xlb-fail "%d servers for two files" (xlb-servers)))
      (xlb-quick-fix)
      (xlb-diagnostics 1)
      (xlb-expect-text
       "<R>\n<VALID_ELEMENT TEXT=\"p&#10;q\"/>\n<VALID_ELEMENT TEXT=\"x\ry\"/>\n</R>\n")
      (xlb-quick-fix)
      (xlb-diagnostics 0)
      (xlb-expect-text
       "<R>\n<VALID_ELEMENT TEXT=\"p&#10;q\"/>\n<VALID_ELEMENT TEXT=\"x&#10;y\"/>\n</R>\n")

      ;; Reloaded from disk, where the lone CR still is: the same server again.
      (revert-buffer t t)
      (xlb-after-command)
      (xlb-diagnostics 2)
      (unless (= (xlb-servers) 1)
        (xlb-fail "%d servers after a reload" (xlb-servers)))
      (let ((eglot-autoshutdown nil))
        (eglot-shutdown (eglot-current-server)))
      (kill-emacs 0))
  (error (xlb-fail "%S" failure)))
