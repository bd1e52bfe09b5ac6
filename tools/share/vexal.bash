# Bash completion of the vexal command: subcommands, their options and file names.
_vexal() {
  local cur=${COMP_WORDS[COMP_CWORD]} sub="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      demo | inspect | convert | export | plot) sub=${COMP_WORDS[i]}; break ;;
    esac
  done
  local opts
  case $sub in
    "") opts="demo inspect convert export plot --help --version" ;;
    demo) opts="-o --out -q --quiet --help" ;;
    inspect) opts="-s --summary --json --help" ;;
    convert) opts="-o --out -f --force -q --quiet --help" ;;
    export) opts="--format --npz -o --out -f --force -q --quiet --help" ;;
    plot) opts="--x -o --out -f --force -q --quiet --help" ;;
  esac
  if [[ ${COMP_WORDS[COMP_CWORD - 1]} == --format ]]; then
    mapfile -t COMPREPLY < <(compgen -W "csv npy" -- "$cur")
  elif [[ -z $sub || $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$opts" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _vexal vexal
