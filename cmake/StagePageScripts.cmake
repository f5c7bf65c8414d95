# Stages the scripts and style sheets of the generated pages into the data folder
# of the build tree (<build>/share/verdan/jsAndCss), under the names the pages load
# them by; the install rules copy the data folder to <prefix>/share/verdan.
#   cmake -DMODULES=<node_modules folder> -DTARGET=<data folder>/jsAndCss -P StagePageScripts.cmake
# Files missing from the npm folder are left out (./scripts/setup.sh installs them);
# the verdan program reports what is missing when it seeds a home.
set(assets
    "vue/dist/vue.min.js=vue.min.js"
    "jquery/dist/jquery.min.js=jquery2.1.4.min.js"
    "element-ui/lib/index.js=element-ui.js"
    "element-ui/lib/theme-chalk/index.css=element-ui.css")
file(MAKE_DIRECTORY "${TARGET}/fonts")
foreach(asset ${assets})
  string(REPLACE "=" ";" pair "${asset}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(EXISTS "${MODULES}/${from}")
    configure_file("${MODULES}/${from}" "${TARGET}/${to}" COPYONLY)  # rewritten only when changed
  endif()
endforeach()
# element-ui.css finds its icon fonts in "fonts/" beside it.
file(GLOB fonts "${MODULES}/element-ui/lib/theme-chalk/fonts/*")
foreach(font ${fonts})
  get_filename_component(name "${font}" NAME)
  configure_file("${font}" "${TARGET}/fonts/${name}" COPYONLY)
endforeach()
