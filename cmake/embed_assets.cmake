# ve_embed_assets(<library> <folder> <symbol>): a static library holding the files
# under <folder> as the asset table <symbol> (see config/asset_table.hpp).
function(ve_embed_assets lib folder symbol)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${folder}/*")
  set(_out "${CMAKE_BINARY_DIR}/generated/${lib}.cpp")
  # The tool leaves an unchanged table untouched (no recompile); the stamp tells
  # make the step is done.
  add_custom_command(
    OUTPUT "${_out}.stamp"
    BYPRODUCTS "${_out}"
    COMMAND ve-embed-assets --dir "${folder}" --symbol "${symbol}" --out "${_out}"
    COMMAND ${CMAKE_COMMAND} -E touch "${_out}.stamp"
    DEPENDS ve-embed-assets ${_files}
    COMMENT "Embedding ${folder} as ${symbol}"
    VERBATIM)
  add_custom_target(${lib}_embed DEPENDS "${_out}.stamp")
  add_library(${lib} STATIC "${_out}")
  add_dependencies(${lib} ${lib}_embed)
  target_include_directories(${lib} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
