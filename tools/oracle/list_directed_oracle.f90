! Reference table of list-directed reading of one word, by gfortran's run time: for each
! word, the result of READ(word,*) into a 32-bit real, a 64-bit real and a 32-bit integer.
! Each result is ERR (the read failed), NULL (the word is a null value: the target keeps
! its value) or the value: reals as the hexadecimal IEEE bits, integers in decimal.
! Output columns are separated by one tab: word, real(4), real(8), integer(4).
program list_directed_oracle
  implicit none
  integer, parameter :: nwords = 62
  character(len=32) :: words(nwords)
  integer :: k
  words = [character(len=32) :: &
    '1', '-2', '+2', '007', '1.5', '.5', '5.', '.', '-.5e1', '1e3', '1E3', '1d3', '1.5D-2', &
    '1q2', '1+3', '1-3', '1e', 'e3', '1.5e+', '--1', '1..2', '0x10', 'inf', 'Infinity', 'nan', &
    '1e39', '3.4028235e38', '3.4028236e38', '1e-50', '1e-40', '1e309', '2.2250738585072014e-308', '4.9e-324', &
    '0.1', '0.3', '1.0000001', '123456789', '2147483647', '2147483648', '-2147483648', '-2147483649', &
    '3*1.5', '2*', '0*7', '2*3*4', '1.5/', '/', '1/2', '2.0', 'T', '1_4', '1.5x', '12345678901234567890', &
    '-0', '-0.0', '1.e5', '+.5', '1e+05', '1.5e-3', '1E0004', &
    '3/4', '1.5/2e3']
  do k = 1, nwords
    write (*, '(a)') trim(words(k)) // achar(9) // r4(words(k)) // achar(9) // r8(words(k)) // &
      achar(9) // i4(words(k))
  end do
contains
  function r4(w) result(s)
    character(len=*), intent(in) :: w
    character(len=:), allocatable :: s
    real(4) :: x, y
    integer :: ios1, ios2
    character(len=8) :: h
    x = 1.0
    read (w, *, iostat=ios1) x
    y = 2.0
    read (w, *, iostat=ios2) y
    if (ios1 /= 0 .or. ios2 /= 0) then
      s = 'ERR'
    else if (x == 1.0 .and. y == 2.0) then
      s = 'NULL'
    else
      write (h, '(z8.8)') transfer(x, 0_4)
      s = h
    end if
  end function
  function r8(w) result(s)
    character(len=*), intent(in) :: w
    character(len=:), allocatable :: s
    real(8) :: x, y
    integer :: ios1, ios2
    character(len=16) :: h
    x = 1.0d0
    read (w, *, iostat=ios1) x
    y = 2.0d0
    read (w, *, iostat=ios2) y
    if (ios1 /= 0 .or. ios2 /= 0) then
      s = 'ERR'
    else if (x == 1.0d0 .and. y == 2.0d0) then
      s = 'NULL'
    else
      write (h, '(z16.16)') transfer(x, 0_8)
      s = h
    end if
  end function
  function i4(w) result(s)
    character(len=*), intent(in) :: w
    character(len=:), allocatable :: s
    integer(4) :: x, y
    integer :: ios1, ios2
    character(len=16) :: h
    x = 1
    read (w, *, iostat=ios1) x
    y = 2
    read (w, *, iostat=ios2) y
    if (ios1 /= 0 .or. ios2 /= 0) then
      s = 'ERR'
    else if (x == 1 .and. y == 2) then
      s = 'NULL'
    else
      write (h, '(i0)') x
      s = trim(h)
    end if
  end function
end program
