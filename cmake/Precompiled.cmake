# Precompiled headers. Four sets of third-party headers (cmake/pch/), one per
# layer, each compiled once by a target of its own and reused by every
# target of that layer: the headers most sources include are parsed four
# times in a whole build instead of once per source. Only headers of the
# standard library, Qt and the test framework are in them, so that a change
# of our own headers rebuilds no more than it did.
#
# velquin_precompile(<target> <set>) gives <target> the set named core
# (standard library and Qt Core), model (and Qt Gui), widgets (and Qt
# Widgets) or tests (and the test framework, made by tests/).
option(VELQUIN_PCH "Use the shared precompiled headers" ON)

if(VELQUIN_PCH)
  # A set that its compiler refuses is said, not passed over in silence.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)

endif()

# velquin_pch_set(<set> <libraries>...): the target that compiles the set
# cmake/pch/<set>.h with the compile flags of <libraries>.
function(velquin_pch_set name)
  if(VELQUIN_PCH)
    add_library(velquin_pch_${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
    target_link_libraries(velquin_pch_${name} PRIVATE ${ARGN})
    set_target_properties(velquin_pch_${name} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(velquin_pch_${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${name}.h)
  endif()
endfunction()

function(velquin_precompile target set)
  if(VELQUIN_PCH)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM velquin_pch_${set})
  endif()
endfunction()
