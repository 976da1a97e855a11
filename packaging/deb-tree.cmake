# Run by CPack on the installed tree just before it is packed into the .deb.
file(GLOB_RECURSE ck_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/cupcake-kitchen")
if(NOT ck_programs)
  message(FATAL_ERROR "no games/cupcake-kitchen under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${ck_programs})
  # What dh_strip does to a program: no symbols, debug data, compiler notes or comments.
  execute_process(COMMAND ${CPACK_CK_STRIP} --remove-section=.comment --remove-section=.note
    ${program} RESULT_VARIABLE ck_failed)
  if(ck_failed)
    message(FATAL_ERROR "cannot strip ${program}")
  endif()
  get_filename_component(ck_usr "${program}/../.." ABSOLUTE)
  file(MAKE_DIRECTORY "${ck_usr}/share/lintian/overrides")
  file(COPY_FILE "${CPACK_CK_LINTIAN_OVERRIDES}" "${ck_usr}/share/lintian/overrides/cupcake-kitchen")
endforeach()
