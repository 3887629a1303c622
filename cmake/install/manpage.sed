# help2man's page of a command whose --help is in Portuguese ("uso: ..."):
# the headings in Portuguese, and the usage lines as the synopsis.
s/"User Commands"/"Comandos do usuário"/
s/^\.SH NAME$/.SH NOME/
/^\.SH DESCRIPTION$/d
s/^uso: \(.*\)$/.SH SINOPSE\n\1\n.br/
/^\.SH SINOPSE/,/^\.PP$/{
  /^\.IP$/d
  /^[^.]/s/$/\n.br/
}
0,/^\.PP$/s//.SH DESCRIÇÃO/
