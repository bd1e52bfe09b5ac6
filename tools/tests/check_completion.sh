#!/usr/bin/env bash
# Calls the installed bash completion of vexal as bash does, for a few command lines, and
# fails when a completion is not the expected one. Usage: check_completion.sh SCRIPT
set -u
source "$1"
status=0
check() {  # words of the line (the last is being completed), then the expected completions
  local want=$1; shift
  COMP_WORDS=(vexal "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vexal
  if [[ "${COMPREPLY[*]}" != "$want" ]]; then
    echo "completing 'vexal $*' gave '${COMPREPLY[*]}', not '$want'"
    status=1
  fi
}
check "export" ex
check "--force" plot f c --fo
check "csv npy" export f --format ""
check "--quiet" convert --q
check "--summary" inspect --s
check "demo" dem
# One subcommand's options are not offered for another.
check "" inspect --forc
exit $status
