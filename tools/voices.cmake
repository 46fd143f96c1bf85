# nirp-voices: makes the clock's voice folders with libespeak-ng, checks them with SDL's WAV loader and
# prepares a first start's folder with the settings writer of src/settings.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)

set(_voices ${CMAKE_CURRENT_LIST_DIR}/nirp-voices)
qt_add_library(nirp_voices_lib STATIC
    ${_voices}/WordTables.cpp ${_voices}/WordTables.h
    ${_voices}/Synth.cpp ${_voices}/Synth.h
    ${_voices}/WavIo.cpp ${_voices}/WavIo.h
    ${_voices}/Voices.cpp ${_voices}/Voices.h
    ${_voices}/Setup.cpp ${_voices}/Setup.h
)
target_include_directories(nirp_voices_lib PUBLIC ${_voices})
target_link_libraries(nirp_voices_lib PUBLIC Qt6::Core nirp_voice nirp_lang nirp_settings SDL2::SDL2 PkgConfig::ESPEAK_NG)

qt_add_executable(nirp-voices ${_voices}/main.cpp)
target_link_libraries(nirp-voices PRIVATE nirp_voices_lib)
install(TARGETS nirp-voices RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
