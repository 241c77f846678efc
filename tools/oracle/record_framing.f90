! Writes the reference files of record framing that tests/core/test_unit_io.cpp reads
! and reproduces byte for byte. Run by hand in tests/core/data (see README.md).
program record_framing
  implicit none
  integer :: i
  character(len=300) :: long
  do i = 1, 300
    long(i:i) = achar(mod(i, 26) + 65)
  end do

  ! Unformatted sequential: 4-byte little-endian length before and after each record.
  open(10, file='framing_seq.bin', form='unformatted', access='sequential', status='replace')
  write(10) 1_4, 2_4, 3_4
  write(10)
  write(10) 'hello'
  write(10) 1.5d0
  write(10) long
  close(10)

  ! Unformatted direct access, records of 12 bytes; record 2 never written, record 3 short.
  open(11, file='framing_direct.bin', form='unformatted', access='direct', recl=12, status='replace')
  write(11, rec=1) 10_4, 20_4, 30_4
  write(11, rec=3) 7_4
  close(11)

  ! Formatted direct access, records of 6 characters padded with blanks, no line ends.
  open(12, file='framing_direct.txt', form='formatted', access='direct', recl=6, status='replace')
  write(12, '(a)', rec=1) 'ab'
  write(12, '(a)', rec=2) 'xyz123'
  close(12)

  ! Unformatted stream: bytes at 1-based positions, a gap left as zero bytes.
  open(13, file='framing_stream.bin', form='unformatted', access='stream', status='replace')
  write(13, pos=1) 258_4
  write(13, pos=9) 'AB'
  write(13, pos=3) 'z'
  close(13)
end program record_framing
