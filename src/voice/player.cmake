# The clip player: the device interface, its SDL backend, the path rule and PlayWav.
target_sources(nirp_voice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClipDevice.h
    ${CMAKE_CURRENT_LIST_DIR}/ClipRecordingDevice.h
    ${CMAKE_CURRENT_LIST_DIR}/ClipPath.cpp ${CMAKE_CURRENT_LIST_DIR}/ClipPath.h
    ${CMAKE_CURRENT_LIST_DIR}/PlayWav.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayWav.h
    ${CMAKE_CURRENT_LIST_DIR}/SdlClipDevice.cpp ${CMAKE_CURRENT_LIST_DIR}/SdlClipDevice.h
)
target_link_libraries(nirp_voice PUBLIC SDL2::SDL2)
