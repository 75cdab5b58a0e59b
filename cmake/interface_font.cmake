# The interface font lives in the asset tree, so every platform finds it through the asset
# folder (and it is installed and packaged with the assets). It is made from the system's font
# package (scripts/make-font); configuring makes it when it is missing or older than that font.
set(HORNDASH_FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(HORNDASH_INTERFACE_FONT ${PROJECT_SOURCE_DIR}/assets/fonts/interface.ttf)
if(NOT EXISTS ${HORNDASH_INTERFACE_FONT} OR
   (EXISTS ${HORNDASH_FONT_SOURCE} AND ${HORNDASH_FONT_SOURCE} IS_NEWER_THAN ${HORNDASH_INTERFACE_FONT}))
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-font ${HORNDASH_INTERFACE_FONT}
    RESULT_VARIABLE font_result)
  if(NOT font_result EQUAL 0)
    message(FATAL_ERROR "cannot make the interface font ${HORNDASH_INTERFACE_FONT}: run scripts/setup")
  endif()
endif()
