# The media classes that need neither the platform nor the engine core: file formats, tags and
# play-list logic. The engine compiles them with the rest of engine/media; tests and fuzz targets
# build them on their own through this library.
set(VELMOR_MEDIA_PARSER_SOURCES
  buffered_reader.cpp
  mpeg_frame_header.cpp
  mpeg_analyzer.cpp
  genres.cpp
  file_info.cpp
  user_prompt.cpp
  byte_source.cpp
  riff_chunks.cpp
  wave_open.cpp
  wave_format_names.cpp
  number_separators.cpp
  sound.cpp
  play_list_paths.cpp
  play_list_files.cpp
  play_list_item.cpp
  play_list.cpp
)
if(NOT TARGET velmor_media_parsers)
  list(TRANSFORM VELMOR_MEDIA_PARSER_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
  add_library(velmor_media_parsers STATIC ${VELMOR_MEDIA_PARSER_SOURCES})
  target_include_directories(velmor_media_parsers PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../core ${CMAKE_CURRENT_LIST_DIR}/../include)
endif()
