# The loader looks every symbol of the process up in the libraries in the order the program
# names them, and Qt's own libraries make most of those lookups: named first, they are found
# first, which every start gains before main. The sanitizers' runtime must come first itself,
# so their build keeps the linker's order.
function(tolvarn_look_up_qt_first target)
  if(TOLVARN_SANITIZE)
    return()
  endif()
  target_link_options(${target} PRIVATE "SHELL:-Wl,--push-state,--no-as-needed"
                      "$<TARGET_LINKER_FILE:Qt6::Core>" "$<TARGET_LINKER_FILE:Qt6::Gui>"
                      "$<TARGET_LINKER_FILE:Qt6::Widgets>" "SHELL:-Wl,--pop-state")
endfunction()
