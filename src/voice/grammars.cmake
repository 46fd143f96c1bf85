# Grammar routines, their dispatch, the random pick and the clip lists of each grammar type.
target_sources(nirp_voice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Announce.cpp ${CMAKE_CURRENT_LIST_DIR}/Announce.h
    ${CMAKE_CURRENT_LIST_DIR}/ClipNames.cpp ${CMAKE_CURRENT_LIST_DIR}/ClipNames.h
    ${CMAKE_CURRENT_LIST_DIR}/Grammars.cpp ${CMAKE_CURRENT_LIST_DIR}/Grammars.h
)
