# Writes the man page of the vexal command from its own help: help2man reads --help and
# --version, and an include file made here adds every subcommand's help and the files.
# Run as cmake -DVEXAL=<command> -DHELP2MAN=<help2man> -DOUT=<vexal.1> -P man_page.cmake.
set(include_file ${OUT}.h2m)
set(text "[SUBCOMMANDS]\n")
foreach(sub demo inspect convert export plot)
  execute_process(COMMAND ${VEXAL} ${sub} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${VEXAL} ${sub} --help failed (${rc})")
  endif()
  # help2man reads the include as roff: a leading point or backslash would be taken as a request.
  string(REPLACE "\\" "\\\\" help "${help}")
  string(REGEX REPLACE "\n\\." "\n\\\\&." help "${help}")
  string(REPLACE "\n" "\n.br\n" help "${help}")
  string(APPEND text ".SS ${sub}\n.nf\n${help}\n.fi\n")
endforeach()
string(APPEND text "[EXIT STATUS]\n0 done; 1 a file could not be handled (one line on standard error names the path and the\nreason); 2 a usage error.\n")
string(APPEND text "[FILES]\n.TP\n.B *.tolm\nTOLM recording: a directory with an ini-style descriptor and a value file per channel.\n"
  ".TP\n.B *.usm\nDUVA file: one binary file, title, channel passports and values.\n"
  ".TP\n.B *.lfm, *.rbd, *.gts\nmeasurement configuration, recording configuration, angular gates.\n")
string(APPEND text "[SEE ALSO]\nThe README and LICENSE (MIT) installed under share/doc/vexal.\n")
file(WRITE ${include_file} "${text}")
execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
  "--name=blade tip timing demo and file tools" --include=${include_file} --output=${OUT} ${VEXAL}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed (${rc}): ${err}")
endif()
